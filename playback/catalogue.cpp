#include "playback/catalogue.h"

#include <cstdlib>
#include <cstring>

TrackRow Catalogue[kTrackCount];

namespace {

struct RowText {
  const char* entry;
  const char* author;
  const char* title;
};

// The disk's running order; the last row is the hidden track.
const RowText kRows[kTrackCount] = {
    {"ad_0.xm", "vartok crew*", "track zero*"},
    {"bk_1.xm", "vartok crew*", "track one*"},
    {"cr_2.xm", "vartok crew*", "track two*"},
    {"dy_3.xm", "vartok crew*", "track three*"},
    {"ef_4.xm", "vartok crew*", "track four*"},
    {"fm_5.xm", "vartok crew*", "track five*"},
    {"gt_6.xm", "vartok crew*", "track six*"},
    {"ha_7.xm", "vartok crew*", "track seven*"},
    {"ih_8.xm", "vartok crew*", "track eight*"},
    {"jo_9.xm", "vartok crew*", "track nine*"},
    {"kv_0.xm", "vartok crew*", "track ten*"},
    {"lc_1.xm", "vartok crew*", "track eleven*"},
    {"mj_2.xm", "vartok crew*", "track twelve*"},
    {"nq_3.xm", "vartok crew*", "track thirteen*"},
    {"ox_4.xm", "vartok crew*", "track fourteen*"},
    {"pe_5.xm", "vartok crew*", "track fifteen*"},
    {"ql_6.xm", "vartok crew*", "track sixteen*"},
    {"rs_7.xm", "vartok crew*", "track seventeen*"},
    {"sz_8.xm", "vartok crew*", "track eighteen*"},
    {"tg_9.xm", "vartok crew*", "track nineteen*"},
    {"un_0.xm", "vartok crew*", "track twenty*"},
    {"vu_1.xm", "vartok crew*", "track twenty one*"},
    {"wb_2.xm", "vartok crew*", "track twenty two*"},
    {"xi_3.xm", "vartok crew*", "track twenty three*"},
    {"yp_4.xm", "vartok crew*", "track twenty four*"},
    {"zw_5.xm", "vartok crew*", "track twenty five*"},
    {"ad_6.xm", "vartok crew*", "track twenty six*"},
    {"bk_7.xm", "vartok crew*", "track twenty seven*"},
    {"cr_8.xm", "vartok crew*", "track twenty eight*"},
    {"dy_9.xm", "vartok crew*", "track twenty nine*"},
    {"ef_0.xm", "vartok crew*", "track thirty*"},
};

}  // namespace

void FillCatalogueTexts() {
  for (int i = 0; i < kTrackCount; ++i) {
    TrackRow& row = Catalogue[i];
    std::strncpy(row.EntryName, kRows[i].entry, sizeof row.EntryName - 1);
    std::strncpy(row.AuthorLine, kRows[i].author, sizeof row.AuthorLine - 1);
    std::strncpy(row.TitleLine, kRows[i].title, sizeof row.TitleLine - 1);
  }
}

void ReleaseModules() {
  for (TrackRow& row : Catalogue) {
    std::free(row.ModuleData);
    row.ModuleData = nullptr;
    row.ModuleSize = 0;
  }
}
