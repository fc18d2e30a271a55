#include "framework/host.h"

namespace {
THost* g_host = nullptr;
}

THost* CurrentHost() { return g_host; }
void SetCurrentHost(THost* host) { g_host = host; }

int THost::AddWatch(THostWatch watch) {
  const int id = nextWatchId_++;
  watches_.emplace_back(id, std::move(watch));
  return id;
}

void THost::RemoveWatch(int id) {
  for (auto it = watches_.begin(); it != watches_.end(); ++it)
    if (it->first == id) {
      watches_.erase(it);
      return;
    }
}

std::vector<THost::WatchWait> THost::PrepareWatches(uint64_t& timeoutMs) {
  std::vector<WatchWait> waits;
  // By id, not by iterator: a prepare may add or remove watches.
  std::vector<int> ids;
  for (const auto& w : watches_) ids.push_back(w.first);
  for (int id : ids)
    for (auto& w : watches_) {
      if (w.first != id) continue;
      int fd = -1;
      short events = 0;
      uint64_t timeout = timeoutMs;
      // A copy: the prepare may remove its own watch.
      const auto prepare = w.second.prepare;
      if (prepare) prepare(fd, events, timeout);
      if (timeout < timeoutMs) timeoutMs = timeout;
      waits.push_back({id, fd, events, 0});
      break;
    }
  return waits;
}

void THost::DispatchWatches(const std::vector<WatchWait>& waits) {
  for (const WatchWait& wait : waits)
    for (auto& w : watches_) {
      if (w.first != wait.id) continue;
      // A copy: the dispatch may remove its own watch.
      const auto dispatch = w.second.dispatch;
      if (dispatch) dispatch(wait.revents);
      break;
    }
}
