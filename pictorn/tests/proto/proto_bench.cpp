// Parse and serialize speed of a large edit list.
#include <string>

#include <benchmark/benchmark.h>

#include "orvane/editing/auto_enhance/auto_enhance_filter_params.pb.h"
#include "orvane/editing/filters/edit_list.pb.h"

namespace {

using namespace orvane_editing_auto_enhance;
using namespace orvane_editing_filters;

// Filters 0 to 299 cycle through three extension payloads, 100 of each, so neighbouring entries
// carry different extension numbers. The 20 faces with 40 landmarks each add 800 small nested
// messages, and the metadata adds one long string.
EditList LargeList() {
  EditList list;
  list.set_version(1);
  for (int i = 0; i < 300; ++i) {
    FilterParams* f = list.add_filters();
    f->mutable_attributes()->add_tags(AUTO_ENHANCE);
    switch (i % 3) {
      case 0:
        f->MutableExtension(light_filter_params)->mutable_auto_params()->set_strength(0.001f * i);
        break;
      case 1: {
        auto* v = f->MutableExtension(vignette_filter_params)->mutable_auto_params();
        v->mutable_center()->set_x(0.5f);
        v->set_strength(-0.3f);
        break;
      }
      default:
        // The added entry has no field set, yet it still takes a tag and a zero length on the
        // wire.
        f->MutableExtension(selective_color_pop_filter_params)->mutable_user_params()->add_hsv_adjust_params();
    }
  }
  auto* faces = list.mutable_edit_list_data()->mutable_face_data();
  for (int i = 0; i < 20; ++i) {
    auto* face = faces->add_compact_face_params();
    face->mutable_bounding_box()->mutable_corner1()->set_x(i);
    for (int k = 0; k < 40; ++k) {
      auto* l = face->add_extended_landmarks();
      l->mutable_point()->set_x(k);
      l->mutable_point()->set_y(i);
    }
    face->set_quality(0.5f);
  }
  auto* meta = list.mutable_edit_list_data()->mutable_auto_enhance_data()->mutable_image_metadata();
  // Fields 2 and 3 of the metadata are required; without them ParseFromString in BM_Parse would
  // return false.
  meta->set_value_2(4000);
  meta->set_value_3(3000);
  meta->set_value_33(std::string(200, 'x'));
  return list;
}

void BM_Parse(benchmark::State& state) {
  const std::string bytes = LargeList().SerializeAsString();
  // One list serves the whole loop: ParseFromString clears it first, so entries do not pile up,
  // and storage kept from earlier passes can be reused.
  EditList list;
  for (auto _ : state) {
    bool ok = list.ParseFromString(bytes);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_Parse);

void BM_Serialize(benchmark::State& state) {
  const EditList list = LargeList();
  std::string out;
  for (auto _ : state) {
    list.SerializeToString(&out);
    benchmark::DoNotOptimize(out.data());
  }
  // Each SerializeToString replaces out, so its size after the loop is that of one list, not a
  // sum.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(out.size()));
}
BENCHMARK(BM_Serialize);

}  // namespace

BENCHMARK_MAIN();
