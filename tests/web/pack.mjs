// The disk's modules out of a data.dat, for the web page's tests: the pack
// is a compressed length, an expanded length and one zlib stream; inside,
// after a 43-byte header, every entry is a name line, a 32-bit length and
// its bytes.
import {readFileSync} from 'node:fs';
import {inflateSync} from 'node:zlib';

// The modules (.xm and .it entries) by entry name, in the pack's order.
export function packModules(path) {
  const inner = inflateSync(readFileSync(path).subarray(8));
  const found = {};
  for (let at = 43; at < inner.length;) {
    const end = inner.indexOf(10, at);
    const size = inner.readUInt32LE(end + 1);
    const name = inner.subarray(at, end).toString('latin1');
    if (/\.(xm|it)$/.test(name)) found[name] = inner.subarray(end + 5, end + 5 + size);
    at = end + 5 + size;
  }
  return found;
}
