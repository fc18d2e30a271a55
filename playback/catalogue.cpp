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

// The disk's running order; the last row is the hidden track. Each row is the
// entry, author and title of one description in assets/songs/, which the
// composer turns into the module of that entry (a test keeps the two equal).
const RowText kRows[kTrackCount] = {
    {"fl_1.xm", "quillon*", "first light on tin*"},
    {"cl_2.it", "murmelo*", "copper lanterns*"},
    {"ks_3.xm", "saltwhistle*", "the kettle sings*"},
    {"sb_4.it", "fennick*", "saltwind boulevard*"},
    {"pc_5.xm", "kettlejar*", "paper comets*"},
    {"nb_6.it", "brumewick*", "night bus to nowhere*"},
    {"ma_7.xm", "tarrowin*", "moths in the attic*"},
    {"cr_8.it", "pelagine*", "cardboard rocket*"},
    {"rr_9.xm", "zinnobel*", "rain on the relay*"},
    {"sr_0.it", "quillon*", "sunrise in 6 bits*"},
    {"gr_1.xm", "murmelo*", "grandma/s radio*"},
    {"ct_2.it", "gloamrig*", "clockwork tangle*"},
    {"fw_3.xm", "fennick*", "frost on the wires*"},
    {"ht_4.it", "kettlejar*", "hop the turnstile!*"},
    {"wg_5.xm", "sprindle*", "where did it go?*"},
    {"nh_6.it", "brumewick*", "neon heron*"},
    {"lw_7.xm", "tarrowin*", "the long way home*"},
    {"se_8.it", "tinmarrow*", "stairwell echoes*"},
    {"pg_9.xm", "zinnobel*", "pocket galaxy*"},
    {"ms_0.it", "quillon*", "mint and static*"},
    {"bb_1.xm", "ottermint*", "bicycle bells*"},
    {"lc_2.it", "murmelo*", "lost in 4 colours*"},
    {"tg_3.xm", "saltwhistle*", "tuesday ghosts*"},
    {"as_4.it", "fennick*", "amber signal*"},
    {"tf_5.xm", "quibbleton*", "the 3rd floor*"},
    {"sl_6.it", "lumenkraut*", "sleepy robot*"},
    {"hd_7.xm", "brumewick*", "hummingbird drive*"},
    {"fs_8.it", "tarrowin*", "far from shore*"},
    {"lt_9.xm", "pelagine*", "last train north*"},
    {"oo_0.it", "halyardine*", "over and out*"},
    {"nx_0.it", "quillon*", "the nix/s lullaby*"},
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
