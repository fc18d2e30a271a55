# Puts the key rows (ROWS, roff) in the manual page (PAGE) in place of its
# line `.\" key rows`, into OUT: cmake -DPAGE=... -DROWS=... -DOUT=... -P manual_keys.cmake
file(READ ${PAGE} page)
file(READ ${ROWS} rows)
string(FIND "${page}" ".\\\" key rows\n" at)
if(at LESS 0)
  message(FATAL_ERROR "manual_keys.cmake: ${PAGE} has no line '.\\\" key rows'")
endif()
string(REPLACE ".\\\" key rows\n" "${rows}" page "${page}")
file(WRITE ${OUT} "${page}")
