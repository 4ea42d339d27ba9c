// Seeds of the vision harnesses: vision_seeds objects|bitmaps|templates|preimages SEED_FOLDER.
// objects: an object of every creatable class in text and binary form (first
// byte: the form); bitmaps: small bitmaps of every pixel type in every file
// form they can be written in (first byte: the form's index); templates: pairs
// of exported cue templates (first byte: the first one's word count).
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ebs_ClassId.h"
#include "ege_Cluster2D.h"
#include "ege_Cluster3D.h"
#include "ege_RBFMap.h"
#include "egp_SpatialGraph.h"
#include "eim_ByteImage.h"
#include "eim_ImageInfo.h"
#include "epi_CommonDCR.h"
#include "epi_Converters.h"
#include "epi_DataChannel.h"
#include "epi_MotionCor.h"
#include "epi_PoseEst.h"
#include "egp_ObjGraph.h"
#include "ege_BallCluster.h"
#include "epi_RFObjectFinder.h"
#include "epi_VisualCueCnv.h"
#include "erf_Cascade.h"
#include "erf_DoubleBox.h"
#include "erf_Slant.h"
#include "egc_Bunch.h"
#include "egc_CompactCueArr.h"
#include "egc_HomCueArr.h"
#include "egc_NetCue.h"
#include "enn_Boost.h"
#include "enn_Mlp.h"
#include "est_Kalman.h"
#include "est_SVM.h"
#include "egc_HomTrf.h"
#include "egc_PyrTrf.h"
#include "egc_Relators.h"
#include "egc_Spc.h"
#include "eim_ByteImage.h"
#include "evc_CueArr.h"
#include "evc_CueImage.h"
#include "evc_CueInfo.h"
#include "evc_FloatCue.h"
#include "ebs_Object.h"
#include "ert_Error.h"
#include "egr_Bitmap.h"
#include "esm_MemStream.h"
#include "vision_fuzz.h"
#include "vlf_AdvancedDetector.h"
#include "vlf_ChannelDetector.h"
#include "vlf_Compact.h"
#include "vlf_Topology.h"
#include "vtp_Topology.h"
#include "vtp_TopologyFit.h"
#include "vision_libraries.h"
#include "vbf_Detector.h"
#include "vbf_FixedFeatures.h"
#include "vbf_LocalDetector.h"
#include "vbf_LocalScanner.h"
#include "vpf_SatDetector.h"
#include "ets_Alts.h"
#include "vfr_FaceFinder.h"
#include "vfr_ToolkitGraphCreator.h"
#include "vfr_LiveCheck.h"
#include "vfr_MultiPose.h"
#include "vfr_QualityFilter.h"
#include "vfr_Converters.h"
#include "vfh_Converters.h"
#include "vfr_FeatureVectorCreator.h"
#include "vfr_GaborCreators.h"
#include "vfr_HighResCreator.h"
#include "vcv_FeatureVectorCreator.h"
#include "vcv_Converters.h"
#include "vde_ImageTrafo.h"
#include "vcv_Templates.h"
#include "vgc_Gender.h"
#include "vtp_Mesh.h"
#include "vtp_Model.h"
#include "vtp_RenderImageTrafo.h"
#include "vtp_Renderer.h"
#include "vop_LogitSclOp.h"
#include "vfs_CompoundMaps.h"
#include "vfs_Projectors.h"
#include "vfs_ScalarMaps.h"
#include "vfs_SimNormers.h"
#include "vpi_PreImages.h"
#include "vpt_PreCues.h"
#include "vfr_Landmarker.h"
#include "vfv_CueModel.h"
#include "ebs_Scalars.h"
#include "evc_Relator.h"
#include "vmm_Models.h"
#include "vfr_ClusterRelators.h"
#include "vfr_GroupCue.h"
#include "vfr_SowGrow.h"
#include "vcr_Caches.h"
#include "vcr_Clusterer.h"
#include "vcr_CueInfoBase.h"
#include "vcr_Jobs.h"
#include "vfv_CueModelFvc.h"
#include "vde_ImageTrafo.h"
#include "vfv_ImageTrafoFvc.h"
#include "vin_Feature.h"
#include "vlf_Hits.h"
#include "vin_TileMerge.h"
#include "vin_Tracers.h"
#include "vlf_TiledDetector.h"
#include "vlf_TracerRevisor.h"
#include "vtr_Filter.h"
#include "vtr_Flow.h"
#include "vtr_Revisor.h"
#include "vtr_Track.h"
#include "vtr_Tracker.h"
#include "vin_Int8Layers.h"

#include "vpf_seed_objects.h"

namespace {

// The target folder, set once by main before any seed is written and read only by Put. The stream
// in Put doesn't create folders, so it must exist already.
std::string g_folder;
// Counts the files whose stream was still good after its bytes were handed over. main turns it
// into the exit code: one good file is enough for 0.
int g_written = 0;

// Each seed goes through here: one selector byte, then the raw payload, under the name as given.
// An existing file of that name is replaced, so two seeds with one name leave only the later one,
// although both are counted. A folder that can't be opened raises nothing; the file just isn't
// counted.
void Put(const std::string& name, char first, const uint8* bytes, int64 size) {
  std::ofstream file(g_folder + "/" + name, std::ios::binary);
  file.put(first);
  file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
  // good() yields a bool, so this adds 1 for a file that took all its bytes and 0 for one that
  // failed to open or write.
  g_written += file.good();
}

// Tries each of six pixel types with each of six file forms, so at most 36 files result; a pair
// that the bitmap writer refuses leaves none. Type and form numbers make up the name, which keeps
// the files apart.
void BitmapSeeds() {
  for (int32 type = 0; type <= 5; ++type) {
    egr_Bitmap bitmap;
    bitmap.create(egr_PixelType(type), 5, 3, 2);
    // The pixels follow a fixed formula, so a run repeats the same pictures while neighbouring
    // pixels differ. Pixel (4, 2), for example, gets 0x40C14 + 0x400E0E = 0x441A22, and pixel (0,
    // 0) gets 0.
    for (int32 y = 0; y < 3; ++y)
      for (int32 x = 0; x < 5; ++x) bitmap.pixel(x, y, uint32(x * 0x10305 + y * 0x200707));
    // The form's index serves twice, to pick the entry of kBitmapForms and as the file's first
    // byte. Reordering that table therefore changes what the first byte of existing seeds selects,
    // and it must have at least six entries.
    for (int form = 0; form < 6; ++form) {
      // The try block covers one form only, so a refusal skips that file and the loop goes on. Put
      // comes after write has returned, so an exception leaves no half-written seed behind.
      try {
        esm_OutMemStream out(fuzz::kBitmapForms[form]);
        bitmap.write(out);
        Put("bitmap-" + std::to_string(type) + "-" + std::to_string(form), char(form), out.data(), out.tellp());
      } catch (const ert_Error&) {
        // a form without this pixel type
      }
    }
  }
}

// Objects with contents, as the module, graph and cluster tests build them:
// a graph with positions and edges, clusters of points, a carrier of an image
// and a confidence, a data channel holding carriers.
// Objects made now carry the clock's time; the seeds carry a fixed one, so
// that the seed folder, and with it a run from a fixed random seed, repeats.
ebs_Time SeedTime() { return ebs_Time(1767225600.0); }

// Writes one object twice, as text under .txt with first byte 0 and as binary under .bin with
// first byte 1. Each form has its own stream and its own try block, so an object that can be
// written in one form only still gives that seed. The name must differ from those of the other
// objects, since Put replaces files.
void Written(const std::string& name, const ebs_Object& object) {
  for (uint8 form : {0, 1}) {
    try {
      esm_OutMemStream out(form == 0 ? esm_IO_ASCII : esm_IO_BINARY);
      object.write(out);
      Put(name + (form == 0 ? ".txt" : ".bin"), char(form), out.data(), out.tellp());
    } catch (const ert_Error&) {
    }
  }
}

// Asks the cue for its size first and lets it fill a vector of just that many 32-bit words. The
// size counts words, not bytes, which is why PutPair multiplies by 4 later.
std::vector<uint32> Exported(const evc_Cue& cue) {
  std::vector<uint32> words(size_t(cue.exportSize()));
  cue.exportArr(words.data(), int32(words.size()));
  return words;
}

// Builds a compact cue from a repeatable row of whole numbers between -9 and 9. As 37 is one less
// than twice 19, the values fall by one per element and wrap from -9 to 9. With seed 1 the row
// begins 2, 1, 0, -1. The seed only shifts the start; it must not be negative enough to make the
// remainder negative.
evc_CompactCue Compact(int32 size, int32 bits, int32 seed) {
  evc_FloatCue floats;
  floats.vecE.size(size);
  for (int32 i = 0; i < size; ++i) floats.vecE[i] = float((i * 37 + seed * 11) % 19) - 9.0f;
  evc_CompactCue cue;
  cue.create(floats, bits);
  return cue;
}

// Joins two exported templates behind the word count of the first, so a reader can split them
// again; the second one is whatever remains. The count has a single byte, so the first template
// has to stay within 255 words. The words are stored in the byte order of the machine that writes
// them.
void PutPair(const std::string& name, const std::vector<uint32>& a, const std::vector<uint32>& b) {
  std::vector<uint32> both(a);
  both.insert(both.end(), b.begin(), b.end());
  Put(name, char(a.size()), reinterpret_cast<const uint8*>(both.data()), int64(both.size() * 4));
}

// a compact array of countA seeded jets of a small bank
egc_APhCompactCueArr JetTemplate(int32 countA, uint32 seedA) {
  // The same bank parameters go into the array and into the jet, and bank.size() sets the number
  // of entries per jet, so that each jet fits the array it's put into.
  egc_GaborParam bank;
  bank.init(2, 3, 1.5, 0.5, 6.0, 1.0);
  egc_APhHomCueArr jets;
  jets.init(countA, bank);
  egc_APhCue jet;
  jet.gaborParamE = bank;
  jet.size(bank.size());
  // The one jet is refilled completely for each slot. Magnitudes run from 0.1 to 1.1 in steps of
  // 0.1: with i = 0, c = 0 and seed 1 the value is 0.1 + 1/10 = 0.2. The phase is cut to 16 bits,
  // so large products wrap around. Seeds 1 and 2 give jets that resemble each other but differ in
  // each entry.
  for (int32 c = 0; c < countA; ++c) {
    for (int32 i = 0; i < jet.size(); ++i)
      jet[i] = ebs_AbsPhase(0.1f + float((i * 7 + c * 3 + int32(seedA)) % 11) / 10.0f, ebs_Phase(uint16(4099 * (i + c) + seedA)));
    jets.cue(c, jet);
  }
  egc_APhCompactCueArr arr;
  arr = jets;
  return arr;
}

// Writes eight pairs that mix the template kinds: compact and packed jets, a gallery, single
// compact cues, hand-built, empty and nested arrays, and toolkit templates. The fixed seeds passed
// to JetTemplate and Compact make each run give the same words.
void TemplateSeeds() {
  const egc_APhCompactCueArr jetsA = JetTemplate(3, 1), jetsB = JetTemplate(3, 2);
  egc_APhReducedCueArr packed;
  // The two bit widths are set before the jets are assigned, so that they are in place when the
  // packed form is made. The packed array comes from jetsB, so both gallery members describe the
  // same jets in two encodings.
  packed.absBitsE = 9;
  packed.phsBitsE = 12;
  packed = jetsB;
  PutPair("jet-compact-and-packed", Exported(jetsA), Exported(packed));
  evc_CueArr gallery;
  gallery.append(jetsB);
  gallery.append(packed);
  PutPair("jet-gallery", Exported(jetsA), Exported(gallery));
  const std::vector<uint32> small = Exported(Compact(20, 4, 1));
  const std::vector<uint32> other = Exported(Compact(20, 8, 2));
  PutPair("compact-pair", small, other);
  // An array template put together by hand, with a header of four words before the elements: word
  // 0 the total size in bytes, word 2 the number of elements, word 3 a checksum. Size and checksum
  // start as 0, since neither is known before the elements are in.
  std::vector<uint32> arr = {0, 0x15007, 2, 0};
  arr.insert(arr.end(), small.begin(), small.end());
  arr.insert(arr.end(), other.begin(), other.end());
  // The size has to be in place before the sum is taken, because the checksum covers it. At that
  // time word 3 is still 0 and so adds nothing.
  arr[0] = uint32(arr.size() * 4);
  uint32 sum = 0;
  for (uint32 w : arr) sum += w;
  // Picks the checksum so that all words together add up to 0xFFFFFFFF, in 32-bit arithmetic that
  // wraps. Changing any word after this line would break that sum.
  arr[3] = 0xFFFFFFFFu - sum;
  PutPair("compact-and-array", small, arr);
  // The smallest array, a header without elements. Its size is 4 words of 4 bytes, 16, and the
  // checksum follows the same rule: 0x10 + 0x15007 = 0x15017, and 0xFFFFFFFF - 0x15017 =
  // 0xFFFEAFE8.
  PutPair("empty-array", std::vector<uint32>{16, 0x15007, 0, 0xFFFEAFE8u}, small);
  // The inner array is filled before it goes into the outer one. The outer one then holds a plain
  // cue and an array side by side, so reading it needs one level of recursion.
  evc_CueArr inner;
  inner.append(Compact(6, 16, 5));
  evc_CueArr outer;
  outer.append(Compact(12, 2, 6));
  outer.append(inner);
  PutPair("nested-arrays", Exported(outer), small);
  // toolkit templates of both header forms (the first byte's low bits choose the relator's form)
  ebs_IntArr normal, compact;
  // The normal template takes all nine bytes, which don't fill a whole number of 4-byte words; the
  // compact one takes the first eight, which are exactly two words.
  const uint8 body[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  vcv_buildTemplate(0x1234, body, 9, false, normal, "seed");
  vcv_buildTemplate(0x1234, body, 8, true, compact, "seed");
  // Reads the int storage of the template as unsigned words and copies them, so the result doesn't
  // depend on the array any longer.
  const auto words = [](const ebs_IntArr& arr) {
    const uint32* p = reinterpret_cast<const uint32*>(arr.data());
    return std::vector<uint32>(p, p + arr.size());
  };
  // Each toolkit template is paired with itself, so the two halves of the file carry identical
  // words.
  PutPair("toolkit-normal-pair", words(normal), words(normal));
  PutPair("toolkit-compact-pair", words(compact), words(compact));
}

// the Gabor transforms, cue images, templates, bunches and relators
void GaborSeeds() {
  // One bank feeds the transforms, jets, cue images and bunches below, which keeps their sizes in
  // agreement. Changing its parameters changes nearly all the seeds of this function.
  egc_GaborParam bank;
  bank.init(2, 3, 1.5, 0.5, 6.0, 1.0);
  eim_ByteImage image;
  image.size(64, 64);
  // A repeatable byte pattern: p / 64 is the row, so each row adds 11 on top of the running 37 per
  // pixel. For p = 65 this gives 2405 + 11 = 2416, whose low byte is 112.
  for (int32 p = 0; p < 64 * 64; ++p) image.pixels()[p] = uint8((p * 37 + p / 64 * 11) & 0xFF);
  egc_FrqKernel kernel;
  kernel.create(ets_Float2DVec(1.5f, 0.0f), 6.0f, 1.0f, 64);
  Written("filled-frequency-kernel", kernel);
  egc_APhHomTrf hom;
  hom.gaborParam(bank);
  Written("filled-hom-transform", hom);
  egc_APhHomCueImg homImage;
  homImage.init(2, 2, bank);
  egc_APhCue jet;
  jet.gaborParamE = bank;
  jet.size(bank.size());
  // Magnitudes rise by 0.2 from 0.2, and the phase advances by 5000 per entry in 16 bits; an entry
  // 14 would wrap, 70000 becoming 4464.
  for (int32 i = 0; i < jet.size(); ++i) jet[i] = ebs_AbsPhase(0.2f * float(i + 1), ebs_Phase(uint16(5000 * i)));
  // The image is 2 x 2, so the four indexes fill each position; all of them get the same jet.
  for (int32 p = 0; p < 4; ++p) homImage.cueArr().cue(p, jet);
  Written("filled-hom-cue-image", homImage);
  egc_AbsHomCueImg absImage;
  absImage.init(2, 1, bank);
  egc_AbsCue magnitudes;
  magnitudes = jet;
  absImage.cueArr().cue(0, magnitudes);
  absImage.cueArr().cue(1, magnitudes);
  Written("filled-abs-hom-cue-image", absImage);
  egc_APhPyrTrf pyr;
  // The bank must be given to the transform before it's applied. Unlike the hom images above,
  // which are filled by hand, the pyramid images are real results of transforming the 64 x 64
  // pattern.
  pyr.gaborParam(bank);
  egc_APhPyrCueImg pyrImage;
  pyr.transform(image, pyrImage);
  Written("filled-pyr-cue-image", pyrImage);
  egc_AbsPyrTrf absPyr;
  absPyr.gaborParam(bank);
  // Set before both the write and the transform below, so the stored transform and the image made
  // with it share this setting.
  absPyr.subPixelE = true;
  Written("filled-abs-pyr-transform", absPyr);
  egc_AbsPyrCueImg absPyrImage;
  absPyr.transform(image, absPyrImage);
  Written("filled-abs-pyr-cue-image", absPyrImage);
  egc_APhSpcTrf spc;
  spc.gaborParam(bank);
  Written("filled-spc-transform", spc);
  const egc_APhCompactCueArr compact = JetTemplate(2, 3);
  Written("filled-compact-jets", compact);
  egc_APhReducedCueArr packed;
  packed.absBitsE = 10;
  packed.phsBitsE = 11;
  packed = compact;
  Written("filled-packed-jets", packed);
  egc_APhCompactCueArrRelator compactRelator;
  compactRelator.thresholdE = 0.25f;
  compactRelator.useDispSimE = false;
  Written("filled-compact-relator", compactRelator);
  egc_DispCueArrThrRelator dispRelator;
  dispRelator.thresholdE = 0.5f;
  Written("filled-disp-relator", dispRelator);
  egc_DispCueArrThrWgtRelator weighted;
  weighted.nodeWeightArrE.append(2.0f);
  weighted.nodeWeightArrE.append(0.5f);
  Written("filled-weighted-disp-relator", weighted);
  egc_APhHomCueArr members;
  // The four jets of homImage become the members of a bunch, and the same set is used for both
  // slots of the bunch array further down.
  members = homImage.cueArr();
  egc_APhBunchCue bunch;
  bunch = members;
  Written("filled-bunch", bunch);
  egc_APhBunchCueArr bunches;
  bunches.init(2, bank);
  bunches.bunch(0, members);
  bunches.bunch(1, members);
  Written("filled-bunch-array", bunches);
  // The graph has two nodes because bunches has two entries; the positions and the bunches belong
  // together by index.
  egc_APhBunchGraph bunchGraph;
  ege_Cluster2D nodes;
  nodes.append(ets_Float2DVec(10, 12));
  nodes.append(ets_Float2DVec(30, 20));
  bunchGraph.clusterRefE = nodes;
  bunchGraph.cueCollectionRefE = bunches;
  Written("filled-bunch-graph", bunchGraph);
  egc_DispGraphImageRelator graphRelator;
  graphRelator.fastDispFractionE = 0.5f;
  graphRelator.cachedPositionsE = 3;
  Written("filled-graph-relator", graphRelator);
}

// Declared ahead because FilledObjects calls it, while the definition stands further down next to
// PreImageSeeds, its other user.
std::vector<ebs_ObjectPtr> PreImageObjects();

// Cue records (Gabor and patch cues, one with a vector map) in a list and a symmetric model.
void CueModelSeeds() {
  // Builds upwards from two cue records to a list, a symmetric model and the creators that use
  // them. Each part is complete before it's assigned into the next, and the later ones reuse the
  // earlier: list goes into nearly all the creators, eyes into four of them, advanced into the
  // wrapper at the end.
  vfv_CueInfo gabor;
  gabor.positionE = ets_Float3DVec(-12, 4, 2);
  gabor.surfaceE = ets_Float3DVec(0.2f, 0, -1);
  gabor.kE = 1.2f;
  gabor.factorE = 0.7f;
  gabor.sigmaE = 2;
  gabor.angE = 30;
  gabor.levelsE = 3;
  gabor.spinE = -8;
  gabor.precisionE = 50;
  vfv_CueInfo patch;
  patch.positionE = ets_Float3DVec(6, -3, 1);
  patch.radiusE = 4.5f;
  // The identity matrix, so this record carries a vector map that leaves vectors unchanged. The
  // Gabor record above has none set; both kinds thus occur in the list.
  patch.mapE = ets_Float3DMat(1, 0, 0, 0, 1, 0, 0, 0, 1);
  Written("filled-cue-info", patch);
  vfv_CueInfoList list;
  list.listE.append(ebs_ObjectRef(gabor));
  list.listE.append(ebs_ObjectRef(patch));
  Written("filled-cue-info-list", list);
  vfv_SymCueModel sym;
  sym.baseModelE = list;
  sym.xCenterE = 10;
  Written("filled-sym-cue-model", sym);
  // Only nodes 1 and 2 get an id and a position; node 0 stays as setNodeCount makes it. The id 2
  // is referred to again by originIdE of the mapped creator below.
  egp_SpatialGraph eyes;
  eyes.setNodeCount(3);
  eyes.node(1).idE = 1;
  eyes.node(1).posE = ets_Float3DVec(40, 0, 0);
  eyes.node(2).idE = 2;
  eyes.node(2).posE = ets_Float3DVec(20, 30, 0);
  vfv_AdvancedFvc advanced;
  advanced.refGraphE = eyes;
  advanced.cueModelE = list;
  advanced.borderE = 4;
  Written("filled-advanced-fvc", advanced);
  vfv_PatchFvc patches;
  patches.refGraphE = eyes;
  patches.cueModelE = list;
  Written("filled-patch-fvc", patches);
  vfv_CompactFvc compact;
  compact.refGraphE = eyes;
  compact.cueModelE = sym;
  compact.symmetricE = true;
  Written("filled-compact-fvc", compact);
  vfv_ImageTrafoMappedPatchFvc mapped;
  mapped.imageTrafoE = vde_DownscaleImageTrafo(ets_IntRect(0, 0, 64, 64), 2);
  mapped.refGraphE = eyes;
  mapped.refDistanceE.set(0, 1, 30);
  mapped.originIdE = 2;
  mapped.cueModelE = list;
  mapped.symmetrizeModelE = true;
  Written("filled-mapped-patch-fvc", mapped);
  vfv_ImageTrafoFixedPatchFvc fixedPatch;
  fixedPatch.cueModelE = list;
  fixedPatch.symmetrizeModelE = true;
  Written("filled-fixed-patch-fvc", fixedPatch);
  // Nests two objects made above, the downscaling of mapped and the whole advanced creator, which
  // gives a seed with several levels of objects.
  vfv_ImageTrafoCueModelFvc wrapper;
  wrapper.imageTrafoE = mapped.imageTrafoE;
  wrapper.fvcE = advanced;
  Written("filled-trafo-cue-model-fvc", wrapper);
}

// A weighted model of two float cues and a manager with every field filled.
void ModelSeeds() {
  // Builds the model, clustering and cache objects. The cue, the relator plain and the table are
  // shared by reference or by pointer among several of them, so they are declared before their
  // users and live until the function ends.
  evc_FloatCue cue;
  cue.vecE.size(3);
  // The squares of the two values set here add up to 0.36 + 0.64 = 1.
  cue.vecE[0] = 0.6f;
  cue.vecE[1] = 0.8f;
  vmm_WgtModel model;
  // Both entries hold the same cue under different names and weights, so that the model differs in
  // keys and weights only.
  model.setWgtCue(ebs_String("a1"), vmm_WgtCue(cue, 0.75));
  model.setWgtCue(ebs_String("b2"), vmm_WgtCue(cue, 1.5));
  Written("filled-wgt-model", model);
  vmm_LogSizeSimMap sizeMap;
  sizeMap.clusterSizeCapE = 100;
  sizeMap.aE = 0.1f;
  sizeMap.bE = 0.05f;
  sizeMap.tMinE = 0.2f;
  sizeMap.tMaxE = 0.8f;
  vmm_WgtModelManager manager;
  manager.setRelator(evc_Relator());
  manager.rejectTargetSimE = ebs_FloatObj(0.5f);
  manager.scorePowArrE.size(2);
  manager.scorePowArrE[0] = 1;
  manager.scorePowArrE[1] = 2;
  manager.simPowMomentsE.size(1);
  manager.modelSimMapE = sizeMap;
  Written("filled-wgt-model-manager", manager);
  vfr_StdClusterRelator stdCluster;
  stdCluster.compareClustersNormE = vfr_SIM_NORM_AVG;
  vfr_SimMapClusterRelator mapCluster;
  mapCluster.clusterRelatorE = stdCluster;
  mapCluster.applyToCompareToClusterE = true;
  mapCluster.clusterSizeCapE = 100;
  mapCluster.aE = 0.1f;
  mapCluster.bE = 0.05f;
  mapCluster.tMinE = 0.2f;
  mapCluster.tMaxE = 0.8f;
  Written("filled-sim-map-cluster-relator", mapCluster);
  vfr_GroupCue groupCue;
  // append() adds a slot and returns it, and the assignment puts the object in. The same idiom
  // fills object arrays throughout the functions below; leaving out the assignment leaves the slot
  // as append() made it.
  groupCue.cueArrE.append() = cue;
  groupCue.cueArrE.append() = cue;
  Written("filled-group-cue", groupCue);
  vfr_GroupRelator groupRelator;
  groupRelator.simTypeE = vfr_GS_RMC;
  groupRelator.subRelatorE = evc_Relator();
  Written("filled-group-relator", groupRelator);
  vfr_SowGrowStampClusterer sowGrow;
  sowGrow.paramE.fuseThrE = 0.5f;
  sowGrow.paramE.assignClustersPairsCapE = -1;
  Written("filled-sow-grow-stamp-clusterer", sowGrow);
  evc_CueInfoArr infos;
  infos.size(3);
  // Three records that point at the same local cue. The cluster ids come out as 10, 0 and 12 and
  // the repel ids as 4, 4 and 0, so the records differ in which of the two ids is zero.
  for (int32 i = 0; i < 3; ++i) {
    infos[i].cuePtrE = &cue;
    infos[i].inClusterIdE = i == 1 ? 0 : 10 + i;
    infos[i].inRepelIdE = i < 2 ? 4 : 0;
  }
  evc_Relator plain;
  vcr_CueInfoBase table;
  // The table takes the address of plain, so plain has to outlive it. The relator is set before
  // create is called, and single records such as table[1] can be touched only afterwards.
  table.relatorE = &plain;
  table.create(infos, vcr_INCLUDE_ALL);
  table[1].densityE = 1.5f;
  Written("filled-cue-info-base", table);
  vcr_Thread thread;
  thread.idE = 1;
  thread.poolSizeE = 4;
  Written("filled-thread", thread);
  vcr_ClustererCache partial;
  // The last two arguments are the part's index and the number of parts, as the loop below shows.
  // This is the second of two parts, written alone as an incomplete cache.
  partial.createPartialCache(-1.0f, table, 1, 2);
  Written("filled-partial-clusterer-cache", partial);
  vcr_ClustererCache merged;
  // Runs through both parts of the same split and gathers them in merged. The symmetrize call
  // follows only when all parts are in; merged is used again as the cache of the distributed
  // clusterer.
  for (int32 part = 0; part < 2; ++part) {
    vcr_ClustererCache piece;
    piece.createPartialCache(-1.0f, table, part, 2);
    merged.mergeFrom(piece);
  }
  merged.symmetrize();
  Written("filled-symmetric-clusterer-cache", merged);
  vcr_SimCache simCache;
  simCache.maxCacheBytesE = 1024;
  simCache.skipBothClusteredE = true;
  Written("filled-sim-cache", simCache);
  vcr_Clusterer clusterer;
  clusterer.minSimThrE = 0.65f;
  clusterer.setMemoryLimit(1 << 16);
  // The caches and the fallback clusterer were set up above, so this seed holds nested objects
  // that have contents of their own.
  clusterer.cacheE = simCache;
  clusterer.fallbackClustererE = sowGrow;
  Written("filled-cue-clusterer", clusterer);
  // a part of a clustering job with its cues and relator, a result and the distributed clusterer
  const vcr_DistributedClustererJob job(0.5f, table, ebs_String("mergeClusters"), nullptr, 2);
  // Takes part 1 of 2 from the full job, with the same index and count order as the partial
  // caches. The result seed after it comes from really running the job, not from fields set by
  // hand.
  vcr_DistributedClustererJob jobPart;
  job.createPartialJob(1, 2, jobPart);
  Written("filled-clustering-job", jobPart);
  vcr_DistributedClustererJobResult jobResult;
  job.run(0, 2, jobResult);
  Written("filled-clustering-job-result", jobResult);
  vcr_DistributedClusterer distributed;
  distributed.minSimThrE = 0.6f;
  distributed.setThreads(2);
  distributed.cacheE = merged;
  distributed.fallbackClustererE = sowGrow;
  Written("filled-distributed-clusterer", distributed);
}

// Builds objects with contents, from single cues up to trackers, and hands each to Written under a
// fixed name. Objects made early are reused as parts of later ones, so moving or changing one
// affects the seeds after it. Only Written catches ert_Error; an error raised while an object is
// being built passes through here and main and ends the run.
void FilledObjects() {
  Written("filled-compact-cue", Compact(30, 6, 3));
  evc_CueArr cues;
  cues.append(Compact(10, 4, 4));
  evc_FloatCue floats;
  floats.vecE.size(2);
  floats.vecE[0] = 0.5f;
  floats.vecE[1] = -0.25f;
  cues.append(floats);
  Written("filled-cue-array", cues);
  evc_IdCue idCue;
  idCue.idE = 7;
  // The cast makes the call choose the assignment from a general object, which takes the cue array
  // as the content of idCue.
  idCue = static_cast<const ebs_Object&>(cues);
  Written("filled-id-cue", idCue);
  evc_ObjectCue objectCue;
  objectCue.objRefE = floats;
  Written("filled-object-cue", objectCue);
  evc_CueGraph cueGraph;
  ege_Cluster2D nodes;
  nodes.append(ets_Float2DVec(1, 2));
  nodes.append(ets_Float2DVec(3, 4));
  cueGraph.clusterRefE = nodes;
  cueGraph.cueCollectionRefE = cues;
  cueGraph.idArrE.append(1);
  cueGraph.idArrE.append(2);
  cueGraph.spatialTagE = "g";
  Written("filled-cue-graph", cueGraph);
  evc_ScanDispGraphImageRelator scan;
  scan.scanWidthE = 3;
  scan.scanStepE = 1;
  scan.useCacheE = true;
  Written("filled-scan-relator", scan);
  // One cluster id for each of the two cues in cues, 3 and -1; the two arrays are matched by
  // index. Only the second record gets output values as well.
  ebs_IntArr clusterIds;
  clusterIds.append(3);
  clusterIds.append(-1);
  evc_CueInfoArr infos(cues.arrE, clusterIds);
  infos[1].outClusterIdE = 2;
  infos[1].outConfidenceE = 0.75f;
  Written("filled-cue-infos", infos);
  egc_GaborParam bank;
  bank.init(2, 3, 1.5, 0.5, 6.0, 1.0);
  Written("filled-gabor-param", bank);
  // The other way to describe a bank: instead of deriving its entries from a few parameters with
  // init, each of the two is set by index after size has made room for them.
  egc_GaborParam explicitBank;
  explicitBank.size(2);
  explicitBank.set(0, ets_Float2DVec(1.0f, 0.0f), 2.0f, 1.0f);
  explicitBank.set(1, ets_Float2DVec(0.0f, 0.5f), 2.0f, 1.0f);
  Written("filled-gabor-param-explicit", explicitBank);
  egc_APhHomCueArr jets;
  jets.init(2, bank);
  egc_APhCue jet;
  jet.gaborParamE = bank;
  jet.size(bank.size());
  // The first entry has magnitude 0 and phase 0, so the jet also holds an element that is empty in
  // effect; the others rise by 0.25 and 1000.
  for (int32 i = 0; i < jet.size(); ++i) jet[i] = ebs_AbsPhase(0.25f * float(i), ebs_Phase(uint16(1000 * i)));
  jets.cue(0, jet);
  jets.cue(1, jet);
  Written("filled-aph-jet", jet);
  Written("filled-aph-jet-array", jets);
  egc_AbsCue magnitudes;
  magnitudes = jet;
  Written("filled-abs-jet", magnitudes);
  egc_AbsHomCueArr magnitudeJets;
  magnitudeJets = jets;
  Written("filled-abs-jet-array", magnitudeJets);
  epi_VisualCueCnv visualCue;
  visualCue.outCueRefE = magnitudes;
  Written("filled-visual-cue-converter", visualCue);
  egp_SpatialGraph graph;
  // Nodes get ids 10 to 13, but the edges below name them by index, 0 to 3. The downcast relies on
  // a spatial graph making spatial nodes in addNode.
  for (int32 i = 0; i < 4; ++i) {
    egp_SpatialNode& node = static_cast<egp_SpatialNode&>(graph.addNode());
    node.idE = 10 + i;
    node.posE = ets_Float3DVec(float(i), float(2 * i), 0.5f);
  }
  graph.addEdge(0, 1);
  graph.addEdge(1, 2);
  graph.addEdge(3, 0);
  graph.rawTagE = "r";
  graph.spatialTagE = "s";
  // Sets bits 0, 1 and 31, so the highest bit of the field is used too.
  graph.node(1).groupBFE = 0x80000003u;
  Written("filled-spatial-graph", graph);
  Written("filled-raw-graph", static_cast<const egp_RawGraph&>(graph));

  ege_Cluster2D flat;
  for (auto p : {std::pair<float, float>{0, 0}, {4, 1}, {3, 5}, {-1, 3}, {2, 2.5f}})
    flat.append(ets_Float2DVec(p.first, p.second));
  Written("filled-cluster-2d", flat);
  ege_Cluster3D deep;
  // The points are (i, i * i, -i), that is (0, 0, 0), (1, 1, -1), (2, 4, -2) and (3, 9, -3).
  for (int32 i = 0; i < 4; ++i) deep.append(ets_Float3DVec(float(i), float(i * i), float(-i)));
  Written("filled-cluster-3d", deep);
  // Source and target are the same points, here and in the 3D map. The 2D map takes them through
  // its methods, the 3D map has its fields set directly.
  ege_RBFMap2D warp;
  warp.srcCluster(flat, true);
  warp.dstCluster(flat, true);
  Written("filled-rbf-map-2d", warp);
  ege_RBFMap3D warp3;
  warp3.srcClusterE = deep;
  warp3.dstClusterE = deep;
  Written("filled-rbf-map-3d", warp3);
  epi_CopyCnv copy;
  copy.addAction(1, epi_MAIN_BYTE_IMAGE, epi_TEMP_IMAGE);
  copy.addAction(2, epi_MAIN_BYTE_IMAGE, epi_TEMP_IMAGE);
  copy.addAction(1, epi_TEMP_IMAGE, epi_UNUSED);
  Written("filled-copy-converter", copy);

  // an object finder with a two-pair double-box cascade and a slant detector, and the same
  // cascade as a decision tree
  erf_DbfCentipede pairs;
  pairs.patchWidthE = pairs.patchHeightE = 8;
  // The coordinates of the three boxes lie between 0 and 7 and so within the 8 x 8 patch set
  // above. A smaller patch needs other boxes.
  const int32 inner[4] = {2, 2, 5, 5}, outer[4] = {0, 0, 7, 1}, left[4] = {0, 0, 1, 7};
  pairs.appendPair(inner, outer, 1.0f, 10.0f, -10.0f);
  pairs.appendPair(inner, left, 0.5f, 10.0f, -10.0f);
  erf_CascadeFeature cascade;
  // The cascade has the patch size of the pairs appended to it. The two reference points and the
  // two ids go together by index, and each append adds a stage with its own threshold.
  cascade.patchWidthE = cascade.patchHeightE = 8;
  cascade.refClusterE.append(ets_Float2DVec(2, 4));
  cascade.refClusterE.append(ets_Float2DVec(6, 4));
  cascade.refIdArrE.append(1);
  cascade.refIdArrE.append(2);
  cascade.scanParamE = erf_ScanParam(0.25f, 4.0f, 16.0f, 1.25f);
  cascade.append(pairs, 0.0f);
  cascade.append(pairs, 0.5f);
  erf_TreeFeature tree;
  // The tree is made from the finished cascade, so both stages must be in before this assignment.
  tree = cascade;
  Written("filled-tree-feature", tree);
  erf_SlantDetector slant;
  slant.patchWidthE = slant.patchHeightE = 8;
  slant.append(pairs, 0.5f, "half");
  epi_RFObjectFinder finder;
  finder.featureRefE = cascade;
  finder.slantDetectorRefE = slant;
  finder.scanParamE = cascade.scanParamE;
  finder.mirrorArrE.append(0);
  finder.mirrorArrE.append(1);
  finder.borderFractionE = 0.1f;
  Written("filled-object-finder", finder);

  // an object graph with node objects and both graph objects, a ball cluster and an array of
  // clusters, a motion correction holding a module and its state
  egp_ObjGraph objects;
  objects.genericObjRefE = flat;
  objects.addNode();
  objects.addNode();
  // Drops the object of node 1, so the graph holds one node whose reference has been released
  // beside one left as addNode made it.
  objects.node(1).objRefE.release();
  objects.addEdge(0, 1);
  objects.objTagE = "o";
  objects.globalObjRefE = deep;
  Written("filled-object-graph", objects);
  ege_BallCluster2D balls;
  // The points have to be in before a radius can be set by index.
  balls.append(flat);
  balls.radiusArrE[1] = 2.5f;
  Written("filled-ball-cluster", balls);
  ege_Cluster2DArr clusters;
  clusters.size(2);
  clusters[0] = flat;
  clusters[1] = balls;
  Written("filled-cluster-array", clusters);
  epi_MotionCor motion;
  motion.estimateCollectiveMotionE = true;
  motion.processModuleE = copy;
  Written("filled-motion-correction", motion);
  epi_MotionCorState state;
  state.inSpatialGraphE = graph;
  // One momentum per node of the graph stored next to it, four here.
  state.momentumArrE.size(graph.nodeCount());
  Written("filled-motion-state", state);

  epi_PoseEst pose;
  pose.refGraphE = graph;
  // The corners are node indexes; the ids of this graph start at 10.
  pose.triangleArrE.append(ets_Int3DVec(0, 1, 3));
  pose.maxAvgNodeDeviationE = 0.5f;
  Written("filled-pose-estimation", pose);

  epi_CommonDCR carrier;
  eim_ByteImage image(4, 3, false);
  image >> carrier;
  // Follows the insertion of the image and replaces the acquisition time by the fixed one;
  // otherwise the seed would change from run to run.
  carrier.acquisitionTime(SeedTime().secondsE);
  carrier.confidence(0.5f);
  Written("filled-carrier", carrier);
  epi_DataChannel channel;
  channel.maxBufferSize(3);
  channel.in(carrier);
  // The confidence goes from 0.5 to 0.25 between the two calls, and two entries stay below the
  // buffer limit of 3.
  carrier.confidence(0.25f);
  channel.in(carrier);
  Written("filled-data-channel", channel);

  // perceptrons (built, prenatal, fast), a boosting parameter set, filters and an SVM
  enn_MlpNet net;
  // A net of 3 inputs, a layer of 2 and a layer of 1. The layers are filled from fixed random
  // seeds, so the weights repeat.
  net.inNodes(3);
  net.appendLayer(2).randomize(4660);
  net.appendLayer(1).randomize(17);
  Written("filled-mlp-net", net);
  enn_FastMlpNet fast;
  // The fast net must be made here, before the next append: it is derived from the net with both
  // layers randomised, whereas afterwards net has a third layer without weights.
  fast = net;
  Written("filled-fast-mlp-net", fast);
  net.appendLayer(2);
  Written("filled-mlp-net-prenatal", net);
  enn_AdaBoostParam boost;
  boost.maxClassifiers = 2;
  // Layer 0 was randomised above, so its first node is ready for use even though the net has since
  // got an unfinished layer.
  boost.seedNetwork = net.layer(0).nodeArr[0];
  boost.seedLearnParam = enn_MlpLearnParam();
  Written("filled-adaboost-param", boost);
  egc_AbsNetCueArr netCues;
  // Two slots, but only the first gets a node; the second stays as init leaves it.
  netCues.init(2, egc_GaborParam());
  netCues.netArrE[0] = net.layer(0).nodeArr[0];
  Written("filled-net-cue-array", netCues);
  egc_NetIntegrator integrator;
  integrator = static_cast<const ebs_Object&>(fast);
  Written("filled-net-integrator", integrator);

  est_KalmanReg filter;
  // A filter with two states and one measured value. Its matrices are filled below with a list of
  // coefficients per element rather than a single number.
  filter.initStateCov.toIdentity(2);
  filter.mexNoiseCov.toIdentity(1);
  filter.transCoeff.size(2);
  filter.procNoiseCovCoeff.size(2);
  for (int32 i = 0; i < 2; ++i) {
    filter.transCoeff[i].size(2);
    filter.procNoiseCovCoeff[i].size(2);
    for (int32 j = 0; j < 2; ++j) {
      // Each transition element gets two coefficients, the first from the identity and the second
      // from the diagonal above it: [0][0] is 1, 0; [0][1] is 0, 1; [1][0] is 0, 0; [1][1] is 1,
      // 0. The noise gets one coefficient, 0.1 on the diagonal. The two order fields after the
      // loop, 2 and 1, equal these counts and must change with them.
      filter.transCoeff[i][j].append(i == j ? 1.0f : 0.0f);
      filter.transCoeff[i][j].append(j == i + 1 ? 1.0f : 0.0f);
      filter.procNoiseCovCoeff[i][j].append(i == j ? 0.1f : 0.0f);
    }
  }
  filter.transCoeffOrder = 2;
  filter.procNoiseCoeffOrder = 1;
  Written("filled-kalman-regular", filter);
  est_KalmanSRIF srif;
  // The base class's assignment is named explicitly, because the one in the derived class hides
  // it. It copies the common filter settings from an object of another derived class.
  srif.est_Kalman::operator=(filter);
  Written("filled-kalman-srif", srif);
  est_SVM svm;
  // Two support vectors of one element, 1 and -1, each with its coefficient in cffArr at the same
  // index.
  svm.vecArr.size(2);
  svm.vecArr[0].append(1.0f);
  svm.vecArr[1].append(-1.0f);
  svm.cffArr.append(0.5f);
  svm.cffArr.append(-0.5f);
  svm.kernelRef = est_GaussianKernel();
  Written("filled-svm", svm);
  GaborSeeds();
  // a bit-feature scan detector: a two-stage cascade and a dense layout, each with its bit param
  vbf_FullFeature full;
  // This small 2 x 8 pattern is used again for the cascade and for the node detectors below, whose
  // patch sizes are therefore 2 x 8 too.
  full.patchWidthE = 2;
  full.patchHeightE = 8;
  for (int32 v : {-1, 0x5a, 0xff, 0x33}) full.mpArrE.append(v);
  full.thrArrE.append(3);
  full.ffcArrE.append(1.0f);
  vbf_L04Dns2x4Ftr dense;
  dense.patchWidthE = 2;
  dense.patchHeightE = 8;
  // One word for each of the 2 * 8 = 16 cells, with i repeated in all four bytes: i = 5 gives
  // 0x05050505. The largest, 0x0F0F0F0F, still fits a signed int.
  for (int32 i = 0; i < 16; i++) dense.dataArrE.append(i * 0x01010101);
  dense.activityFactorE = 0.5f;
  vbf_Cascade bitCascade;
  bitCascade.featureArrE.append() = full;
  bitCascade.thrArrE.append(0.0f);
  bitCascade.featureArrE.append() = dense;
  bitCascade.thrArrE.append(1.0f);
  // Features and bit parameters are parallel lists: the cascade goes with the first parameter, the
  // dense layout with the second. Adding to one means adding to the other.
  ebs_ObjectArr bitFeatures, bitParams;
  bitFeatures.append() = bitCascade;
  bitParams.append() = vbf_BitParam(1, 0);
  bitFeatures.append() = dense;
  bitParams.append() = vbf_BitParam(2, 1);
  vbf_ScanDetector bitDetector;
  bitDetector.featureE = bitFeatures;
  bitDetector.bitParamE = bitParams;
  bitDetector.refGraphE = graph;
  Written("filled-bit-scan-detector", bitDetector);
  vbf_LocalScanner localScanner;
  localScanner.patchWidthE = 6;
  localScanner.patchHeightE = 5;
  localScanner.scaleExpE = 2;
  Written("filled-local-scanner", localScanner);
  vbf_LocalScanInfo scanInfo;
  scanInfo.reset();
  scanInfo.add(4, 0.5f);
  scanInfo.add(9, 0.25f);
  Written("filled-local-scan-info", scanInfo);
  // node detectors over the graph with the 2 x 8 pattern per node, one level and two
  vbf_LocalScanDetector nodeDetector;
  nodeDetector.patchWidthE = 2;
  nodeDetector.patchHeightE = 8;
  nodeDetector.scanWidthE = nodeDetector.scanHeightE = 4;
  nodeDetector.refGraphE = graph;
  ebs_ObjectArr nodeFeatures;
  // Position, name, label and feature are added together for each node, so the four lists keep the
  // same length and order as the graph. Node 1 gets the name "-" to make one entry differ.
  for (int32 i = 0; i < graph.nodeCount(); i++) {
    nodeDetector.nodesE.append(ets_Float2DVec(graph.node(i).posE.x, graph.node(i).posE.y));
    nodeDetector.nodeNamesE.push_back(ebs_String(i == 1 ? "-" : "node"));
    nodeDetector.nodeLabelsE.push_back(ebs_String("label"));
    nodeFeatures.append() = full;
  }
  nodeDetector.featureArrE = nodeFeatures;
  nodeDetector.bitParamE = vbf_BitParam(1, 0);
  Written("filled-local-scan-detector", nodeDetector);
  vbf_AdvancedLocalScanDetector advancedNodes;
  advancedNodes.patchWidthE = 2;
  advancedNodes.patchHeightE = 8;
  advancedNodes.refGraphE = graph;
  advancedNodes.nodesE = nodeDetector.nodesE;
  advancedNodes.nodeNamesE = nodeDetector.nodeNamesE;
  advancedNodes.nodeLabelsE = nodeDetector.nodeLabelsE;
  // Two levels, each holding the complete list of node features. bitParams, made for the scan
  // detector above, happens to have two entries as well and supplies one per level.
  ebs_ObjectArr nodeLevels;
  nodeLevels.append() = nodeFeatures;
  nodeLevels.append() = nodeFeatures;
  advancedNodes.featureArrE = nodeLevels;
  advancedNodes.bitParamE = bitParams;
  advancedNodes.sequentialFilterE = true;
  advancedNodes.outlierDistanceE = 2.0f;
  Written("filled-advanced-local-scan-detector", advancedNodes);

  // a summed-area-table detector: one rectangle filter in two roll steps with a roll estimator
  vpf_RectFeature rect;
  rect.patchWidthE = 4;
  rect.patchHeightE = 4;
  rect.tblSizeE = 2;
  // One filter with its four table offsets. In a table with rows of 5 entries, one more than the
  // patch width, offsets 0, 2, 10 and 12 are the corners of a 2 x 2 square, and the weight 0.25 is
  // one over its four pixels. tblSizeE is 2 and matches the two values in actArrE.
  rect.cntArrE.append(1);
  for (int16 o : {0, 2, 10, 12}) rect.idxArrE.append(o);
  rect.wgtArrE.append(0.25f);
  rect.thrArrE.append(0.5f);
  rect.actArrE.append(-1.0f);
  rect.actArrE.append(1.0f);
  rect.rejArrE.append(0.0f);
  // The same filter in plain and in compact form as the two steps, used both for the main and for
  // the first pass.
  ebs_ObjectArr steps;
  steps.append() = rect;
  steps.append() = vpf_CompactRectFeature(rect);
  vpf_RollEstimator estimator;
  estimator.featureArrE.append() = rect;
  vpf_SatFeature satFeature;
  satFeature.mainFeatureRefE = steps;
  satFeature.preFeatureRefE = steps;
  satFeature.preScanStrideE = 2;
  satFeature.rollEstimatorRefE = estimator;
  vpf_SatDetector satDetector;
  satDetector.featureE = satFeature;
  satDetector.hitLimitE = 2;
  Written("filled-sat-detector", satDetector);
  // the face finders: around the SAT detector with a slant fan and a region, and around a cascade
  vfr_VdeFaceFinder vdeFinder;
  // Takes the complete detector built above, so this seed nests finder, detector, feature, steps
  // and estimator.
  vdeFinder.detectorE = satDetector;
  vdeFinder.fanE.startE = -30;
  vdeFinder.fanE.stepsE = 3;
  vdeFinder.placeGraphListE = true;
  vdeFinder.scanRegionE = ets_IntRect(1, 2, 30, 40);
  Written("filled-vde-face-finder", vdeFinder);
  erf_CascadeFeature finderCascade;
  finderCascade.patchWidthE = finderCascade.patchHeightE = 24;
  finderCascade.refClusterE.append(ets_Float2DVec(4, 12));
  finderCascade.refIdArrE.append(0);
  vfr_FaceFinder scanFinder;
  scanFinder.featureE = finderCascade;
  scanFinder.borderFractionE = 0.25f;
  scanFinder.fanE.stepE = 15;
  scanFinder.fanE.stepsE = 1;
  Written("filled-face-finder", scanFinder);
  vfr_ToolkitGraphCreator graphCreator;
  graphCreator.idArrE.append(5);
  graphCreator.idArrE.append(0);
  graphCreator.groupBFMaskE = 0x80000008u;
  // A graph with one node left at its defaults. It serves as reference graph for most of the
  // modules from here to the projectors, so adding nodes or ids to it changes all of their seeds.
  egp_SpatialGraph layout;
  layout.addNode();
  graphCreator.outGraphRefE = layout;
  Written("filled-toolkit-graph-creator", graphCreator);
  vfr_VbfFaceFinder bitFinder;
  bitFinder.detectorE = bitDetector;
  bitFinder.fanE.stepE = 15;
  bitFinder.fanE.stepsE = 1;
  Written("filled-vbf-face-finder", bitFinder);
  vfr_LiveCheckModule liveCheck;
  liveCheck.refGraphE = layout;
  liveCheck.gaborParamE.init(2, 4, 1.5707963, 0.70710678, 6.2831853, 1.0);
  ebs_ObjectSet analyzers;
  analyzers.set(0, ets_FloatAlt());
  analyzers.set(1, ets_FloatAlt());
  liveCheck.analyzerRefE = analyzers;
  liveCheck.bufSizeE = 3;
  Written("filled-live-check", liveCheck);
  vfr_QualityFilter qualityFilter;
  qualityFilter.refGraphE = layout;
  qualityFilter.featureNodeArrE.append(1);
  qualityFilter.workWidthE = 16;
  Written("filled-quality-filter", qualityFilter);
  vfr_MultiPoseFaceDetector multiPose;
  multiPose.refDistanceScaleE.append(1.5f);
  multiPose.frontalTakeOverE = true;
  multiPose.scanRegionE = ets_IntRect(0, 0, 20, 20);
  Written("filled-multi-pose", multiPose);
  // the landmarker, the feature vector creators and the converter modules
  vfr_VdeLandmarker landmarker;
  // The landmarker is kept for later: the converter module and the Gabor converter both take it as
  // a part.
  landmarker.detectorE = vde_LocalDetectorSequence();
  landmarker.sdkGraphE = layout;
  landmarker.depthSdkGraphE = true;
  landmarker.confExpE = 2.0f;
  Written("filled-vde-landmarker", landmarker);
  vfr_VbfLandmarker bitLandmarker;
  ebs_ObjectList bitDetectors;
  bitDetectors.append(vbf_LocalScanDetector());
  bitLandmarker.detectorE = bitDetectors;
  bitLandmarker.sdkGraphE = layout;
  Written("filled-vbf-landmarker", bitLandmarker);
  vfr_DirectFeatureVectorCreator directCreator;
  directCreator.refGraphE = layout;
  directCreator.imageWidthE = 16;
  directCreator.separateSymmetricHalvesE = true;
  Written("filled-direct-creator", directCreator);
  vfr_GaborFeatureVectorCreator gaborCreator;
  gaborCreator.refGraphE = layout;
  // These parameters are taken over by the gradient creator and by the Gabor converter below, so
  // the three stay alike.
  gaborCreator.gaborParamE.init(2, 4, 1.5707963, 0.70710678, 6.2831853, 1.0);
  gaborCreator.workWidthE = 32;
  gaborCreator.filterBitE = 3;
  gaborCreator.mirrorBitE = 5;
  gaborCreator.cmplVecDataTypeE = vfr_ABS_PHS_CONCAT;
  Written("filled-gabor-creator", gaborCreator);
  vfr_GradPhaseFeatureVectorCreator gradCreator;
  gradCreator.refGraphE = layout;
  gradCreator.gaborParamE = gaborCreator.gaborParamE;
  gradCreator.workWidthE = 32;
  gradCreator.radiusE = 0.5f;
  gradCreator.displacementsE = 3;
  gradCreator.trianglesE = true;
  Written("filled-grad-phase-creator", gradCreator);
  vfr_HighResFeatureVectorCreator spectralCreator;
  spectralCreator.refGraphE = layout;
  spectralCreator.patchWidthE = 8;
  spectralCreator.frqProfileVecE.size(2);
  Written("filled-spectral-creator", spectralCreator);
  // The two creators stored here also go into creatorCat after it; the same parts thus appear in
  // two different containers.
  vfr_FeatureVectorCreatorArr creatorArr;
  creatorArr.arrE.append() = directCreator;
  creatorArr.arrE.append() = spectralCreator;
  creatorArr.weightByConfidenceE = true;
  Written("filled-creator-arr", creatorArr);
  vcv_FvcCatArr creatorCat;
  creatorCat.arrE.append() = directCreator;
  creatorCat.arrE.append() = spectralCreator;
  creatorCat.vecMapE = ets_Normalizer();
  Written("filled-creator-cat", creatorCat);
  vcv_SdkCue toolkitTemplate;
  const uint8 toolkitBody[5] = {1, 2, 3, 4, 5};
  ebs_IntArr toolkitWords;
  // The words are built first and then imported, so the template takes its content through the
  // import path rather than from fields. The five body bytes don't fill a whole number of words.
  vcv_buildTemplate(77, toolkitBody, 5, false, toolkitWords, "seed");
  toolkitTemplate.importArr(reinterpret_cast<const uint32*>(toolkitWords.data()), toolkitWords.size());
  Written("filled-toolkit-template", toolkitTemplate);
  vcv_RelatorPluginRelator pluginRelator;
  pluginRelator.compactHeaderE = true;
  pluginRelator.idMaskE = 0xFFFF0000u;
  pluginRelator.simMapRefE = vop_LogitSclOp();
  Written("filled-plugin-relator", pluginRelator);
  vcv_SdkCueRelator templateRelator;
  templateRelator.relatorRefE = pluginRelator;
  Written("filled-template-relator", templateRelator);
  vcv_ScoredCue scoredTemplate;
  scoredTemplate.cueRefE = toolkitTemplate;
  scoredTemplate.scoreE = 0.5f;
  Written("filled-scored-template", scoredTemplate);
  vcv_ConverterModule converterModule;
  converterModule.presetScoreE = 0.5f;
  converterModule.scoreTagE = "quality";
  converterModule.lmRefE = landmarker;
  // The pre-cue creator is set up completely before it's put into the module, which is written
  // only after its mode has been chosen.
  vpt_SclPreCueCreator converterPreCues;
  converterPreCues.refGraphE = layout;
  converterPreCues.refDistanceE = 20.0f;
  converterPreCues.refWidthE = 24.0f;
  converterPreCues.refHeightE = 28.0f;
  converterModule.preCueCreatorE = converterPreCues;
  converterModule.processModeE = vcv_ConverterModule::OUT;
  Written("filled-converter-module", converterModule);
  vcv_ConverterPluginModule pluginModule;
  pluginModule.compactHeaderE = true;
  pluginModule.imageTrafoRefE = vde_DownscaleImageTrafo(ets_IntRect(0, 0, 16, 16), 2);
  Written("filled-converter-plugin", pluginModule);
  // a gender vote of a log-loss feature (two points, two pairs) and a Gabor mosaic feature
  vgc_LogLossGaborFeature logLoss;
  logLoss.levelsE = 2;
  logLoss.orientationsE = 2;
  logLoss.workSizeE = 32;
  logLoss.refGraphE = layout;
  logLoss.gaborLocationsE.append(ets_Float2DVec(10, 12));
  logLoss.gaborLocationsE.append(ets_Float2DVec(20, 12));
  // The dimension is the product of 2 levels, 2 orientations and 2 locations, so it has to follow
  // when any of them changes. Indexes 1, 7 and 2 lie below 8. There is one weight for each index
  // pair.
  logLoss.featureDimensionE = 8;
  logLoss.featureIndicesE.append(ets_Int2DVec(1, -1));
  logLoss.featureIndicesE.append(ets_Int2DVec(7, 2));
  logLoss.featureWeightsE.append(1.5f);
  logLoss.featureWeightsE.append(-0.5f);
  vgc_GaborGenderFeature gaborGender;
  gaborGender.patchWidthE = 8;
  gaborGender.patchHeightE = 8;
  gaborGender.levelsE = 2;
  gaborGender.orientationsE = 2;
  gaborGender.refGraphE = layout;
  vgc_Classifier gender;
  gender.genderFeatureArrE.append() = logLoss;
  gender.genderFeatureArrE.append() = gaborGender;
  gender.weightArrE.append(0.75f);
  gender.weightArrE.append(0.25f);
  Written("filled-gender-classifier", gender);
  // a face mesh of two triangles with ids and a mirror pair
  vtp_Mesh faceMesh;
  const float meshNodes[4][3] = {{0, 0, 1}, {10, 0, 1}, {10, 10, 0}, {0, 10, 0}};
  // The three lists grow together, one entry per node. i ^ 1 swaps 0 with 1 and 2 with 3, and
  // these pairs do lie opposite each other about x = 5: (0, 0, 1) with (10, 0, 1), and (10, 10, 0)
  // with (0, 10, 0).
  for (int32 i = 0; i < 4; ++i) {
    faceMesh.posArrE.append(ets_Float3DVec(meshNodes[i][0], meshNodes[i][1], meshNodes[i][2]));
    faceMesh.idArrE.append(i);
    faceMesh.symMapE.append(i ^ 1);
  }
  // The triangles name nodes by index and share the edge from 0 to 2, so together they cover the
  // square.
  faceMesh.triagArrE.append(ets_Int3DVec(0, 1, 2));
  faceMesh.triagArrE.append(ets_Int3DVec(0, 2, 3));
  Written("filled-face-mesh", faceMesh);
  eim_ByteImage faceTexture;
  faceTexture.size(12, 12);
  // The values wrap at 256; pixel 52 would be 260 and becomes 4.
  for (int32 i = 0; i < faceTexture.size(); ++i) faceTexture.data()[i] = uint8(i * 5);
  vtp_Model faceModel;
  faceModel.create(faceMesh, faceTexture, true, 1);
  Written("filled-face-model", faceModel);
  vtp_LightEstimator lightEstimator;
  lightEstimator.meshE = faceMesh;
  // Nodes 0 and 1 of the mesh are 10 apart, which is the distance given here. The render trafo
  // below asks for 20 between the same two.
  lightEstimator.refDistanceE.set(0, 1, 10.0f);
  Written("filled-light-estimator", lightEstimator);
  vtp_Renderer faceRenderer;
  faceRenderer.textureRenderMethodE = 2;
  faceRenderer.backgroundSmoothingE = true;
  faceRenderer.blendRatioE = 0.5f;
  Written("filled-face-renderer", faceRenderer);
  vtp_RenderImageTrafo renderTrafo;
  renderTrafo.refMeshE = faceMesh;
  renderTrafo.rendererE = faceRenderer;
  renderTrafo.targetDistanceE.set(0, 1, 20.0f);
  renderTrafo.widthE = 32;
  renderTrafo.heightE = 40;
  renderTrafo.mirrorPanLimitE = 10.0f;
  Written("filled-render-trafo", renderTrafo);
  vfr_Converter gaborConverter;
  gaborConverter.refGraphE = layout;
  gaborConverter.gaborParamE = gaborCreator.gaborParamE;
  gaborConverter.workWidthE = 32;
  gaborConverter.createAbsFloatCueE = true;
  gaborConverter.cueBitsE = 8;
  // Maps two keys to values of different types, a float object and an int object.
  ebs_ObjectSet cueMapper;
  cueMapper.set(3, ebs_FloatObj(5.0f));
  cueMapper.set(4, ebs_IntObj(3));
  gaborConverter.cueMapperRefE = cueMapper;
  gaborConverter.lmRefE = landmarker;
  Written("filled-converter", gaborConverter);
  vfs_Projector projector;
  // A 4 x 2 matrix filled with one value. The projector returns as a part of the image projector
  // and of biMap.
  projector.altE.size(4, 2);
  projector.altE.fill(0.5f);
  Written("filled-projector", projector);
  vfs_ImageProjector imageProjector;
  imageProjector.widthE = 4;
  imageProjector.heightE = 3;
  imageProjector.graphE = layout;
  imageProjector.vectorMapE = projector;
  imageProjector.normalizeLandmarksE = false;
  Written("filled-image-projector", imageProjector);
  vfs_WindowSimNormer windowNormer;
  windowNormer.maxSimE = 0.8f;
  windowNormer.simNormerE = vfs_StdDevSimNormer();
  // The chain is filled in order with three normers, the first of which holds another one inside,
  // and then becomes part of the norming relator.
  vfs_SimNormerArr normerChain;
  normerChain.arrE.append() = windowNormer;
  normerChain.arrE.append() = vfs_L1SimNormer();
  normerChain.arrE.append() = vfs_MaxQSimNormer();
  Written("filled-normer-chain", normerChain);
  vfs_RelatorSimNormerArrRelator normingRelator;
  normingRelator.relatorE = evc_Relator();
  normingRelator.simNormerE = normerChain;
  Written("filled-norming-relator", normingRelator);
  // the compound vector maps and the scalar maps, nested in one another
  vfs_KernelScalarMap kernelWeight;
  // Its vector of three values of 0.25 is the source of nearly all the vectors in the maps that
  // follow, so its size sets theirs.
  kernelWeight.kernelE = est_IdentityKernel();
  kernelWeight.vecE.size(3);
  kernelWeight.vecE.fill(0.25f);
  vfs_CascadeMap stageCascade;
  stageCascade.mapArrE.append() = kernelWeight;
  stageCascade.mapArrE.append() = kernelWeight;
  stageCascade.thrArrE.append(0.1f);
  stageCascade.thrArrE.append(-0.2f);
  Written("filled-cascade-map", stageCascade);
  vfs_Hist2DScalarMap table;
  table.vxE = kernelWeight.vecE;
  table.vyE = kernelWeight.vecE;
  table.tyE = 0.5f;
  table.confImageE.size(4, 3);
  table.confImageE.fill(128);
  Written("filled-hist2d-map", table);
  vfs_ScalarMapRelator scalarRelator;
  scalarRelator.scalarMapE = stageCascade;
  Written("filled-scalar-map-relator", scalarRelator);
  // From here the maps nest step by step: table and projector go into biMap, biMap into kernelMap,
  // kernelMap and ldpMap into splitMap, and splitMap into localMaps. Each has to be complete
  // before it's assigned to the next, since later changes aren't meant to reach it.
  vfs_BiMap biMap;
  biMap.scalarMapE = table;
  biMap.mapQE = vfs_IdentityMap();
  biMap.mapRE = projector;
  biMap.mainPreMapE = vfs_PolarMap();
  Written("filled-bi-map", biMap);
  vfs_KernelMap kernelMap;
  kernelMap.vecArrE.size(2);
  kernelMap.vecArrE[0] = kernelWeight.vecE;
  kernelMap.vecArrE[1] = kernelWeight.vecE;
  kernelMap.kernelArrE.append() = est_IdentityKernel();
  kernelMap.mapArrE.append() = biMap;
  kernelMap.mapArrE.append() = vfs_IdentityMap();
  kernelMap.fixedMapE = vfs_IdentityMap();
  kernelMap.bypassWeightE = 0.5f;
  kernelMap.additiveE = false;
  Written("filled-kernel-map", kernelMap);
  vfs_LdpMap ldpMap;
  // One vector in plain form and one compacted to 8 bits, with one diagonal value for each.
  ldpMap.vecArrE.append() = kernelWeight.vecE;
  ldpMap.vecArrE.append() = ets_CompactVec(kernelWeight.vecE, 8);
  ldpMap.diagArrE.append(2.0f);
  ldpMap.diagArrE.append(0.5f);
  ldpMap.vecE = kernelWeight.vecE;
  ldpMap.bijectiveE = true;
  Written("filled-ldp-map", ldpMap);
  vfs_SplitMap splitMap;
  // The second section starts at offset 2, right behind the two elements of the first, and its
  // three elements end at 5.
  splitMap.size1E = 2;
  splitMap.offs2E = 2;
  splitMap.size2E = 3;
  splitMap.map1E = ldpMap;
  splitMap.map2E = kernelMap;
  Written("filled-split-map", splitMap);
  vfs_LocalMapArr localMaps;
  localMaps.sizeArrE.append(3);
  localMaps.sizeArrE.append(2);
  localMaps.mapArrE.append() = splitMap;
  // Nothing is assigned to this slot, so the second section has a size but no map of its own.
  localMaps.mapArrE.append();
  Written("filled-local-maps", localMaps);
  // Named after the class. The prefix keeps these files apart from those that main writes under
  // the bare class name, which would otherwise replace them.
  for (const ebs_ObjectPtr& object : PreImageObjects()) Written(std::string("filled-") + object->classId().nameE, *object);
  ebs_ObjectList imageProjectors;
  imageProjectors.append(imageProjector);
  imageProjectors.append(imageProjector);
  // The converter written above gets two projectors and is written again under another name, so
  // the two seeds differ only by the fields set here.
  gaborConverter.imageProjectorRefE = imageProjectors;
  gaborConverter.ipjSubDimE = 6;
  Written("filled-converter-projectors", gaborConverter);
  vfr_AdvancedConverter advancedConverter;
  advancedConverter.creatorE = creatorArr;
  advancedConverter.createObjectCueE = true;
  advancedConverter.fermiFactorE = 3.0f;
  Written("filled-advanced-converter", advancedConverter);
  // the face template converters around a reference with eyes and two corners
  egp_SpatialGraph faceRef;
  // Each row holds id, x and y. Ids 0 and 1 are (30 - 10) = 20 apart, which is the eyeDistanceE
  // given to the converters below, and ids 2 and 3 are the corners that the bit image converter
  // names.
  const float faceNodes[4][3] = {{0, 10, 12}, {1, 30, 12}, {2, 0, 0}, {3, 40, 36}};
  for (const auto& n : faceNodes) {
    egp_SpatialNode& node = static_cast<egp_SpatialNode&>(faceRef.addNode());
    node.idE = int32(n[0]);
    node.posE = ets_Float3DVec(n[1], n[2], 0);
  }
  vfh_BitImgConverter bitImgConverter;
  bitImgConverter.refGraphE = faceRef;
  bitImgConverter.eyeDistanceE = 20.0f;
  bitImgConverter.ulcIdE = 2;
  bitImgConverter.llcIdE = 3;
  bitImgConverter.filterRadiusE = 2;
  bitImgConverter.minConfidenceE = 0.5f;
  Written("filled-bit-image-converter", bitImgConverter);
  vfh_AdvancedConverter patchConverter;
  patchConverter.refGraphE = faceRef;
  patchConverter.eyeDistanceE = 20.0f;
  patchConverter.patchWidthE = 8;
  patchConverter.localVecMapE = ets_Normalizer();
  Written("filled-patch-converter", patchConverter);
  vfh_Converter spectrumConverter;
  spectrumConverter.refGraphE = faceRef;
  spectrumConverter.eyeDistanceE = 20.0f;
  spectrumConverter.patchWidthE = 8;
  spectrumConverter.patchBitE = -1;
  spectrumConverter.fMinE = ebs_FloatObj(0.5f);
  // Four rates and, below, four vector maps, one for each of the four nodes of faceRef.
  ebs_FloatArr rates;
  for (float e : {0.1f, 0.2f, 0.3f, 0.4f}) rates.append(e);
  spectrumConverter.eerE = rates;
  ebs_ObjectArr landmarkMaps;
  for (int i = 0; i < 4; i++) landmarkMaps.append() = ets_Normalizer();
  spectrumConverter.vectorMapArrE = landmarkMaps;
  spectrumConverter.cueVectorsE = 3;
  spectrumConverter.cueBitsE = 1;
  spectrumConverter.createBitVecArrCueE = true;
  Written("filled-spectrum-converter", spectrumConverter);
  // the pixel features, a pixel sequence, a sample and an eigen shape map
  for (const ebs_ObjectPtr& object : vpf_seeds::pixelObjects())
    Written(std::string("filled-") + object->classId().nameE, *object);
  // the local-feature library's whole-image detectors and topology layers around one
  // two-stage vlfRect cascade on a 12 x 12 window
  vlf_CompactRectFeature vlfRect;
  // The window is 12 x 12 and invAreaE is one over its 144 pixels, so both change together. The
  // two stages have one atom each, which makes the two entries of atomsE.
  vlfRect.patchWidthE = vlfRect.patchHeightE = 12;
  vlfRect.invAreaE = 1.0f / 144.0f;
  vlfRect.stageSizeArrE.size(2);
  vlfRect.stageSizeArrE[0] = vlfRect.stageSizeArrE[1] = 1;
  vlfRect.rejThrArrE.size(2);
  vlfRect.rejThrArrE[0] = vlfRect.rejThrArrE[1] = 0;
  vlf_CompactRectData atom;
  atom.type(3);
  atom.x = atom.y = 2;
  atom.w = atom.h = 4;
  atom.argWeight = 64;
  atom.argOffset = 8 << 24;
  atom.actShift = 16;
  // The table climbs in steps of 16 from -128 at b = 0 to 112 at b = 15, which just fits a signed
  // byte.
  for (int32 b = 0; b < 16; ++b) atom.actArr[b] = int8((b - 8) * 16);
  vlfRect.atomsE = {atom, atom};
  // Called once the stage sizes, thresholds and atoms are all in place.
  vlfRect.resetActiveStages();
  // Reads the present specs, changes two fields and writes them back, so the rest keep their
  // values.
  vlf_Specs specs = vlfRect.specs();
  specs.transDevE = 1;
  specs.rollDevE = 10;
  vlfRect.specs(specs);
  egp_SpatialGraph eyes;
  eyes.addNode().idE = 1;
  eyes.addNode().idE = 2;
  // Positions are set by index, 0 and 1, while these nodes have the ids 1 and 2. The points are 9
  // - 3 = 6 apart, the distance that the topology layer below gives for ids 1 and 2.
  eyes.setNodePos(0, ets_Float3DVec(3, 4, 0));
  eyes.setNodePos(1, ets_Float3DVec(9, 4, 0));
  vlf_AdvancedDetector advanced;
  advanced.patchSizeE = vlf_PatchSize(12, 12);
  advanced.refGraphE = eyes;
  advanced.refId1E = 1;
  advanced.refId2E = 2;
  advanced.scaleStepE = 1.25f;
  advanced.sectionHeightE = 14;
  advanced.borderSofteningE = 0.5f;
  advanced.preChannelsE.featureListE.append() = vlfRect;
  advanced.mainChannelsE.featureListE.append() = vlfRect;
  Written("filled-advanced-detector", advanced);
  vlf_ChannelDetector channels;
  channels.patchSizeE = advanced.patchSizeE;
  channels.refGraphE = eyes;
  channels.scaleStepE = 1.25f;
  ebs_ObjectList group;
  // The group starts with its name, "f", followed by the feature; the first instruction below uses
  // the same name.
  group.append(ebs_StringObj(ebs_String("f")));
  group.append(vlfRect);
  channels.featureListE.append(group);
  ebs_StringListObj commands;
  commands.listE.append(ebs_String("f"));
  commands.listE.append(ebs_String("reference;"));
  commands.listE.append(ebs_String("roll 90;"));
  channels.channelInstructionsE.append(commands);
  Written("filled-channel-detector", channels);
  vlf_LocalTopologyLayer layer;
  layer.refDistanceE.set(1, 2, 6);
  layer.scanWidthE = layer.scanHeightE = 4;
  // The keys are the ids of the two eyes, not their indexes, and the cast fixes the key's type for
  // the call.
  layer.featureSetE.set(int64(1), vlfRect);
  layer.featureSetE.set(int64(2), vlfRect);
  // the eyes as a topology with unit pair precisions
  vtp_Topology topology;
  // Three coordinates per node in one flat list, in the same order as the ids: 3, 4, 0, 9, 4, 0.
  for (int32 i = 0; i < eyes.nodeCount(); ++i) {
    topology.idArrE.append(eyes.node(i).idE);
    for (float v : {eyes.node(i).posE.x, eyes.node(i).posE.y, eyes.node(i).posE.z}) topology.posVecE.append(v);
  }
  // Six values per pair of nodes: n * (n - 1) / 2 pairs times 6 is 3 * n * (n - 1), which is 6 for
  // the two eyes. Read as the upper triangle of a symmetric 3 x 3 matrix, places 0, 3 and 5 are
  // the diagonal, so the values 1, 0, 0, 1, 0, 1 form the identity.
  for (int32 k = 0; k < 3 * eyes.nodeCount() * (eyes.nodeCount() - 1); ++k) topology.precVecE.append(k % 6 == 0 || k % 6 == 3 || k % 6 == 5 ? 1.0f : 0.0f);
  Written("filled-topology", topology);
  vtp_Detection detection;
  // The ids come first; the detections that follow refer to their nodes by index 0 and 1.
  detection.init(topology.idArrE);
  detection.add(0, 1, 2, 1, 0, 1);
  detection.addCovariance(0, 3, 2, 4, 0.5f, 1);
  detection.add(1, 40, 1, 2, 0, 2);
  Written("filled-detection", detection);
  vtp_TopologyFit topologyFit;
  topologyFit.topologyE = topology;
  topologyFit.defaultStdDevE = 2.0f;
  topologyFit.rigidIterationsE = 4;
  topologyFit.isotropicFitE = true;
  Written("filled-topology-fit", topologyFit);
  layer.topologyFitE = topologyFit;
  ebs_IntAssoc names;
  names.add("Left eye", 1);
  names.add("Right eye", 2);
  vlf_LocalTopologyLayerDetector layers;
  layers.topologyE = topology;
  layers.idAssocE = names;
  layers.layerArrE.append() = layer;
  // Comes after the topology, the names and the layer with its feature set and fit are in, and
  // before the write.
  layers.initFeatures();
  Written("filled-topology-layers", layers);
  // a float network (convolution, biased tanh, full, tanh) and its int8 conversion
  vin_BundledConvLayer netConv;
  // The sizes depend on one another. A 2 x 2 kernel on a 4 x 3 input leaves 4 - 2 + 1 = 3 by 3 - 2
  // + 1 = 2 positions, and two output bundles side by side make the 6 x 2 result area. One input
  // bundle times two output bundles needs two weight images.
  netConv.fBundleE = 1;
  netConv.rBundleE = 2;
  netConv.kernelSizeE = vin_ImageSize(2, 2);
  netConv.fAreaE = vin_ImageSize(4, 3);
  netConv.rSizeE = vin_ImageSize(3, 2);
  netConv.rAreaE = vin_ImageSize(6, 2);
  netConv.weightImageArrE.size(2);
  for (int32 q = 0; q < 2; q++) {
    netConv.weightImageArrE[q].size(2, 2, 0.25f * float(q + 1));
    netConv.weightImageArrE[q].at(1, 0) = -0.5f;
  }
  vin_BiasedTanhLayer netBias;
  netBias.rAreaE = netConv.rAreaE;
  netBias.biasE.size(6, 2, 0.125f);
  vin_FullLayer netFull;
  // The full layer reads the whole 6 x 2 area and gives one value, so it has a single weight image
  // of the size of its input.
  netFull.fAreaE = netConv.rAreaE;
  netFull.rAreaE = vin_ImageSize(1, 1);
  netFull.weightImageArrE.size(1);
  netFull.weightImageArrE[0].size(6, 2, -0.2f);
  vin_TanhLayer netTanh;
  netTanh.rAreaE = vin_ImageSize(1, 1);
  vin_NetStack convNet;
  // The layers stand in the order in which they run, and the result area of each is the input area
  // of the next: 6 x 2, 6 x 2, 1 x 1, 1 x 1.
  convNet.layerArrE.append() = netConv;
  convNet.layerArrE.append() = netBias;
  convNet.layerArrE.append() = netFull;
  convNet.layerArrE.append() = netTanh;
  Written("filled-float-network", convNet);
  // The converted network is a temporary that lives until the end of this statement, long enough
  // for both forms to be written.
  Written("filled-int8-network", *convNet.convertToInt8().ptr());
  vin_Feature netFeature;
  // The patch has the 4 x 3 size of the network's input area; the int8 feature below follows the
  // same rule.
  netFeature.patchWidthE = 4;
  netFeature.patchHeightE = 3;
  netFeature.normalizeVarianceE = true;
  netFeature.netE = convNet;
  Written("filled-network-feature", netFeature);
  vin_Int8Feature int8Feature;
  int8Feature.patchWidthE = 4;
  int8Feature.patchHeightE = 3;
  int8Feature.netE = *convNet.convertToInt8().ptr();
  Written("filled-int8-network-feature", int8Feature);
  vlf_Hit hit(ets_Float2DVec(2.5f, -1.0f), 0.75f);
  hit.parentIdxE = 1;
  hit.clusterIdE = -1;
  Written("filled-hit", hit);
  vlf_WayPoint wayPoint;
  wayPoint.posE = ets_Float2DVec(10.0f, 12.0f);
  wayPoint.stageE = 3;
  wayPoint.lScaleE = 0.25f;
  Written("filled-way-point", wayPoint);
  vin_NetTracer netTracer;
  netTracer.netE = convNet;
  // All the indexes are 0 because the network has only one output value.
  netTracer.actIndexE = 0;
  netTracer.xIndexE = netTracer.yIndexE = 0;
  netTracer.transLimitE = 2.0f;
  vin_TracerSequence tracers;
  tracers.tracerArrE.append() = netTracer;
  // The first tracer went in with the network itself. From here netTracer carries a key instead,
  // and the second tracer finds its network under that key in sharedNets, which must use the same
  // spelling.
  netTracer.netE = ebs_StringObj(ebs_String("shared"));
  tracers.tracerArrE.append() = netTracer;
  ebs_ObjectSSet sharedNets;
  sharedNets.set(ebs_String("shared"), *convNet.convertToInt8().ptr());
  tracers.sharedDataE = sharedNets;
  tracers.sampleSizeE = vlf_PatchSize(4, 3);
  Written("filled-tracer-sequence", tracers);
  vlf_TracerRevisor tracerRevisor;
  tracerRevisor.mainTracerRefE = tracers;
  tracerRevisor.minStageE = 1;
  Written("filled-tracer-revisor", tracerRevisor);
  vin_FullLayer tileNet;
  // Two outputs per tile need two weight images of 4 x 4. Two by two tiles then give 4 x 2 values,
  // which is the input area of mergeNet below.
  tileNet.fAreaE = vin_ImageSize(4, 4);
  tileNet.rAreaE = vin_ImageSize(2, 1);
  tileNet.weightImageArrE.size(2);
  tileNet.weightImageArrE[0].size(4, 4, 0.125f);
  tileNet.weightImageArrE[1].size(4, 4, -0.25f);
  vin_FullLayer mergeNet;
  mergeNet.fAreaE = vin_ImageSize(4, 2);
  mergeNet.rAreaE = vin_ImageSize(1, 1);
  mergeNet.weightImageArrE.size(1);
  mergeNet.weightImageArrE[0].size(4, 2, 0.5f);
  vin_TileMergeScanTracer tileMerge;
  tileMerge.tileNetE = tileNet;
  tileMerge.mergeNetE = mergeNet;
  tileMerge.actIndexE = 0;
  Written("filled-tile-merge-tracer", tileMerge);
  vin_TileMergeScanInt8Tracer tileMerge8;
  tileMerge8.tileNetE = tileNet.convertToInt8();
  tileMerge8.mergeNetE = mergeNet.convertToInt8();
  tileMerge8.actIndexE = 0;
  tileMerge8.optimizedTilingE = false;
  Written("filled-tile-merge-int8-tracer", tileMerge8);
  // a tiled detector scanning with the tile-merge tracer and refining with the network tracer
  vlf_TiledDetector tiled;
  vlf_Specs tiledSpecs;
  tiledSpecs.refDistanceE.valueE = 8.0f;
  // The specs are added after the tracer was written on its own and before it goes into the tiled
  // detector, so only the nested one has them. The detector's tile size of 4 x 4 equals the input
  // area of tileNet.
  tileMerge.specsRefE = tiledSpecs;
  tiled.scanTracerE = tileMerge;
  tiled.localTracerE = netTracer;
  tiled.tileSizeE = vlf_PatchSize(4, 4);
  tiled.setRollRange(-45.0f, 180.0f);
  tiled.globalLoggerE.collectDistanceE = 5.0f;
  Written("filled-tiled-detector", tiled);
  // trackers: a multi-face and a single-face tracker with Gabor-flow tracks, scan revisors and a filter
  egp_SpatialGraph trackEyes;
  trackEyes.setNodeCount(2);
  trackEyes.node(0).idE = 0;
  trackEyes.node(1).idE = 1;
  trackEyes.node(0).posE = ets_Float3DVec(8, 10, 0);
  trackEyes.node(1).posE = ets_Float3DVec(16, 10, 0);
  vtr_GaborFlow flow;
  flow.gaborParamE.init(2, 4, 1.5, 0.7, 6.28, 1.0);
  flow.refGraphE = trackEyes;
  flow.refDistanceE.set(0, 1, 12.0f);
  flow.workWidthE = 32;
  flow.initClusterE.grid(8.0f, 8.0f, 3, 3, 8.0f);
  flow.dispIterationsE = 2;
  flow.trackTypeE = ets_TRANS_SCALE;
  Written("filled-gabor-flow", flow);
  vtr_ScanRevisor scanRevisor;
  scanRevisor.sizeRatioE = 2.0f;
  scanRevisor.rollRangeE = 20.0f;
  vtr_StdTrack track;
  // The track collects the revisor, the flow and the filter. The multi-face tracker gets them
  // through the track, the single-face tracker below takes the same three directly, and both share
  // the tiled detector.
  track.revisorE = scanRevisor;
  track.flowE = flow;
  vtr_RigidPlanarFilter planar;
  planar.refGraphE = trackEyes;
  track.filterE = planar;
  track.graphSimThrE = vtr_Range(0.5f, 0.9f);
  Written("filled-std-track", track);
  vtr_MultiTracker multi;
  multi.detectorE = tiled;
  multi.trackE = track;
  multi.blindRegionE = vde_BoxParam();
  multi.regionE.set(0, 0, 64, 48);
  multi.detectionIntervalE = vtr_Range(0.1f, 1.0f);
  Written("filled-multi-tracker", multi);
  vtr_StdTracker single;
  single.detectorE = tiled;
  single.revisorE = scanRevisor;
  single.flowE = flow;
  single.filterE = planar;
  Written("filled-std-tracker", single);
  CueModelSeeds();
  ModelSeeds();
}

// Stored pre-images and pre-cues of a small colour face in binary form (first byte 6: the
// pre-image coders harness's stored-object mode), with their creators as objects.
std::vector<ebs_ObjectPtr> PreImageObjects() {
  eim_RGBByteImage rgb;
  rgb.size(40, 36);
  // Red runs through multiples of 7 and wraps at 256, green stays between 100 and 149, and blue
  // between 56 and 255, so the colour differs from pixel to pixel but repeats in each run.
  for (int32 i = 0; i < rgb.size(); ++i) rgb.data()[i] = ebs_RGBByte{uint8(i * 7), uint8(100 + i % 50), uint8(255 - i % 200)};
  const eim_SegmLCByteImage colour(rgb);
  egp_SpatialGraph ref;
  ref.setNodeCount(4);
  // Points relative to the middle between the first two, which are 20 apart like the reference
  // distance of both creators below.
  const float xy[4][2] = {{-10, 0}, {10, 0}, {0, 8}, {0, 16}};
  for (int32 i = 0; i < 4; ++i) {
    ref.node(i).posE = ets_Float3DVec(xy[i][0], xy[i][1], 0);
    ref.node(i).idE = i;
  }
  egp_SpatialGraph face = ref;
  // Moves the reference layout by (20, 14) into the 40 x 36 image: the first two points land on
  // (10, 14) and (30, 14), the others on (20, 22) and (20, 30). The ids come along with the copied
  // graph.
  for (int32 i = 0; i < 4; ++i) face.node(i).posE = ets_Float3DVec(20 + xy[i][0], 14 + xy[i][1], 0);
  std::vector<ebs_ObjectPtr> objects;
  // Stores a clone, because the originals are local and are gone when the list is returned.
  const auto keep = [&](const ebs_Object& object) { objects.push_back(object.clone()); };
  vpi_JpvPreImageCreator imageCreator;
  // Creators are set up before they are used, and each result is filled by its creator before it's
  // kept. The order is the same for the two pre-cues below.
  imageCreator.uvScaleE = 0.5f;
  vpi_JpvPreImage preImage;
  imageCreator.createPreImage(colour, preImage);
  keep(preImage);
  keep(imageCreator);
  vpt_JpvPreCueCreator cueCreator;
  cueCreator.refGraphE = ref;
  cueCreator.refDistanceE.set(0, 1, 20.0f);
  cueCreator.refWidthE = 24.0f;
  cueCreator.refHeightE = 28.0f;
  cueCreator.uvScaleE = 0.5f;
  vpt_JpvPreCue jpvCue;
  cueCreator.createPreCue(colour, face, 12, jpvCue);
  keep(jpvCue);
  keep(cueCreator);
  vpt_SclPreCueCreator sclCreator;
  sclCreator.refGraphE = ref;
  sclCreator.refDistanceE = 20.0f;
  sclCreator.refWidthE = 24.0f;
  sclCreator.refHeightE = 28.0f;
  sclCreator.sclThrE = 1.2f;
  vpt_SclPreCue sclCue;
  sclCreator.createPreCue(colour, face, 13, sclCue);
  keep(sclCue);
  keep(sclCreator);
  return objects;
}

// Writes only those objects that are a kind of eim_PreImage; the dynamic cast gives null for the
// rest and they are skipped. There is no try block here as there is in Written, so a failing write
// ends the run.
void PreImageSeeds() {
  for (const ebs_ObjectPtr& object : PreImageObjects()) {
    if (!dynamic_cast<const eim_PreImage*>(object.ptr())) continue;
    esm_OutMemStream out(esm_IO_BINARY);
    object->write(out);
    Put(std::string("stored-") + object->classId().nameE, char(6), out.data(), out.tellp());
  }
}

}  // namespace

// Picks one mode by the first argument. The three named modes return early; any other word goes on
// to the objects mode. The exit code is 2 for a wrong number of arguments, 1 if no file was
// written and 0 otherwise, so single failed seeds don't show in it.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s objects|bitmaps|templates|preimages SEED_FOLDER\n", argv[0]);
    return 2;
  }
  // Runs before any object is made and before the class ids are looked up in the loops below.
  vision_test::initAll();
  g_folder = argv[2];
  if (std::string(argv[1]) == "bitmaps") {
    BitmapSeeds();
    return g_written > 0 ? 0 : 1;
  }
  if (std::string(argv[1]) == "templates") {
    TemplateSeeds();
    return g_written > 0 ? 0 : 1;
  }
  if (std::string(argv[1]) == "preimages") {
    PreImageSeeds();
    return g_written > 0 ? 0 : 1;
  }
  // These seeds have their own names, so the loops below add files for default objects without
  // replacing them.
  FilledObjects();
  // class ids: branch (10 bits), library (10 bits), class (12 bits)
  for (uint32 branch = 0; branch < 4; ++branch) {
    // The loops cover a small part of what the bit fields could hold: 4 branches, 64 libraries and
    // classes 1 to 511. A class numbered beyond these limits gets no default seed until they are
    // raised.
    for (uint32 lib = 0; lib < 64; ++lib) {
      for (uint32 cls = 1; cls < 512; ++cls) {
        // Branch 1, library 2 and class 3, for example, give 0x400000 | 0x2000 | 3 = 0x402003.
        // Most ids belong to no class, so the test below comes before the lookup.
        const uint32 id = branch << 22 | lib << 12 | cls;
        if (!ebs_isClassId(id)) continue;
        const ebs_ClassId& cid = ebs_classId(id);
        for (uint8 form : {0, 1}) {
          try {
            // A new object for each form, freed at the end of the round. Creation stands inside
            // the try block, so both a null result and an error skip only this form.
            std::unique_ptr<ebs_Object> object(cid.create());
            if (!object) continue;
            // Reaches classes derived from eim_ImageInfo too, and has to come before the write so
            // that the fixed time is what gets stored.
            if (auto* info = dynamic_cast<eim_ImageInfo*>(object.get())) info->acquisitionTimeE = SeedTime();
            esm_OutMemStream out(form == 0 ? esm_IO_ASCII : esm_IO_BINARY);
            object->write(out);
            Put(std::string(cid.nameE) + (form == 0 ? ".txt" : ".bin"), char(form), out.data(), out.tellp());
          } catch (const ert_Error&) {
            // abstract or not creatable on its own
          }
        }
      }
    }
  }
  return g_written > 0 ? 0 : 1;
}
