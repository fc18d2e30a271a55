/*
 * Keeps one process-wide THost pointer, null until set and never deleted here.
 */
#include "platform/host.h"

namespace {
THost* g_host = nullptr;
}

THost* CurrentHost() { return g_host; }
void SetCurrentHost(THost* host) { g_host = host; }
