// Writes the resource root of the product start tests: under <root>/phone/
// and <root>/card/ the string resources, the world map, the globe's texture,
// an empty icon database, the GL renderer's fonts and the Andorra map written
// from the extract (its country Andorra, as the world map's land round the
// principality); with "--keywords" the Andorra map carries the extract's
// places and addresses and the keyword index the free-text search reads, and
// the world map's land round the principality is Andorra's; with
// "--andorra-world" the Andorra map is the one written from the extract and
// the world map's land round the principality is its country, so that a view
// moved there takes that map; with "--pois" the Andorra map written from the
// extract carries the extract's named points of interest as well.
#include <stdio.h>

#include <filesystem>
#include <string>

#include "Graphics/test_fonts.h"
#include "OsmMap.h"
#include "product_root.h"

int main(int argc, char** argv) {
  const bool keywords = argc == 3 && std::string(argv[2]) == "--keywords";
  const bool andorraWorld = argc == 3 && std::string(argv[2]) == "--andorra-world";
  const bool pois = argc == 3 && std::string(argv[2]) == "--pois";
  if (argc != 2 && !keywords && !andorraWorld && !pois) {
    fprintf(stderr, "usage: %s <root> [--keywords | --andorra-world | --pois]\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const std::string extract = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
  osmroads::Network net = keywords ? osmroads::Network() : osmroads::Read(extract);
  if (pois) net.places = osmroads::ReadPlaces(extract, nullptr);
  for (const char* part : {"/phone/", "/card/"}) {
    const std::string base = root + part;
    if (!apiimpl_test::FillProductRoot(base)) {
      fprintf(stderr, "cannot write the resources under %s\n", base.c_str());
      return 1;
    }
    // The GL renderer's fonts.
    namespace fs = std::filesystem;
    const std::string res = base + "Data/Res/";
    fs::copy_file(testing_graphics::TestFonts::kRegular, res + "Font.sys", fs::copy_options::overwrite_existing);
    fs::copy_file(testing_graphics::TestFonts::kBold, res + "Font-Bold.sys", fs::copy_options::overwrite_existing);
    testing_graphics::TestFonts::WriteChf(res + "Fonts.chf", testing_graphics::TestFonts::DefaultRanges());
    if (keywords) {
      apiimpl_test::AndorraKeywordMap().WriteTo(base);
      // the world map's land round the principality is Andorra's, so that
      // the map of the country found at a position there is this one
      wayline_test::WriteFile(res + "WWM.mmd", wwm_test::AndorraWorld(uint8_t(apiimpl_test::AndorraKeywordMap().options.country)));
      continue;
    }
    osmmap::Options o;
    o.mapId = 20;
    o.country = apiimpl_test::AndorraCountry();
    osmmap::OsmMap(net, o).WriteTo(base);
    if (andorraWorld) wayline_test::WriteFile(res + "WWM.mmd", wwm_test::AndorraWorld(uint8_t(o.country)));
  }
  return 0;
}
