// Seeds of the vision harnesses: vision_seeds objects|bitmaps|templates SEED_FOLDER.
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
#include "egc_HomCueArr.h"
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
#include "vision_libraries.h"

namespace {

std::string g_folder;
int g_written = 0;

void Put(const std::string& name, char first, const uint8* bytes, int64 size) {
  std::ofstream file(g_folder + "/" + name, std::ios::binary);
  file.put(first);
  file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
  g_written += file.good();
}

void BitmapSeeds() {
  for (int32 type = 0; type <= 5; ++type) {
    egr_Bitmap bitmap;
    bitmap.create(egr_PixelType(type), 5, 3, 2);
    for (int32 y = 0; y < 3; ++y)
      for (int32 x = 0; x < 5; ++x) bitmap.pixel(x, y, uint32(x * 0x10305 + y * 0x200707));
    for (int form = 0; form < 6; ++form) {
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

std::vector<uint32> Exported(const evc_Cue& cue) {
  std::vector<uint32> words(size_t(cue.exportSize()));
  cue.exportArr(words.data(), int32(words.size()));
  return words;
}

evc_CompactCue Compact(int32 size, int32 bits, int32 seed) {
  evc_FloatCue floats;
  floats.vecE.size(size);
  for (int32 i = 0; i < size; ++i) floats.vecE[i] = float((i * 37 + seed * 11) % 19) - 9.0f;
  evc_CompactCue cue;
  cue.create(floats, bits);
  return cue;
}

void PutPair(const std::string& name, const std::vector<uint32>& a, const std::vector<uint32>& b) {
  std::vector<uint32> both(a);
  both.insert(both.end(), b.begin(), b.end());
  Put(name, char(a.size()), reinterpret_cast<const uint8*>(both.data()), int64(both.size() * 4));
}

void TemplateSeeds() {
  const std::vector<uint32> small = Exported(Compact(20, 4, 1));
  const std::vector<uint32> other = Exported(Compact(20, 8, 2));
  PutPair("compact-pair", small, other);
  std::vector<uint32> arr = {0, 0x15007, 2, 0};
  arr.insert(arr.end(), small.begin(), small.end());
  arr.insert(arr.end(), other.begin(), other.end());
  arr[0] = uint32(arr.size() * 4);
  uint32 sum = 0;
  for (uint32 w : arr) sum += w;
  arr[3] = 0xFFFFFFFFu - sum;
  PutPair("compact-and-array", small, arr);
  PutPair("empty-array", std::vector<uint32>{16, 0x15007, 0, 0xFFFEAFE8u}, small);
  evc_CueArr inner;
  inner.append(Compact(6, 16, 5));
  evc_CueArr outer;
  outer.append(Compact(12, 2, 6));
  outer.append(inner);
  PutPair("nested-arrays", Exported(outer), small);
}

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
  graph.node(1).groupBFE = 0x80000003u;
  Written("filled-spatial-graph", graph);
  Written("filled-raw-graph", static_cast<const egp_RawGraph&>(graph));

  ege_Cluster2D flat;
  for (auto p : {std::pair<float, float>{0, 0}, {4, 1}, {3, 5}, {-1, 3}, {2, 2.5f}})
    flat.append(ets_Float2DVec(p.first, p.second));
  Written("filled-cluster-2d", flat);
  ege_Cluster3D deep;
  for (int32 i = 0; i < 4; ++i) deep.append(ets_Float3DVec(float(i), float(i * i), float(-i)));
  Written("filled-cluster-3d", deep);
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
  const int32 inner[4] = {2, 2, 5, 5}, outer[4] = {0, 0, 7, 1}, left[4] = {0, 0, 1, 7};
  pairs.appendPair(inner, outer, 1.0f, 10.0f, -10.0f);
  pairs.appendPair(inner, left, 0.5f, 10.0f, -10.0f);
  erf_CascadeFeature cascade;
  cascade.patchWidthE = cascade.patchHeightE = 8;
  cascade.refClusterE.append(ets_Float2DVec(2, 4));
  cascade.refClusterE.append(ets_Float2DVec(6, 4));
  cascade.refIdArrE.append(1);
  cascade.refIdArrE.append(2);
  cascade.scanParamE = erf_ScanParam(0.25f, 4.0f, 16.0f, 1.25f);
  cascade.append(pairs, 0.0f);
  cascade.append(pairs, 0.5f);
  erf_TreeFeature tree;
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
  objects.node(1).objRefE.release();
  objects.addEdge(0, 1);
  objects.objTagE = "o";
  objects.globalObjRefE = deep;
  Written("filled-object-graph", objects);
  ege_BallCluster2D balls;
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
  state.momentumArrE.size(graph.nodeCount());
  Written("filled-motion-state", state);

  epi_PoseEst pose;
  pose.refGraphE = graph;
  pose.triangleArrE.append(ets_Int3DVec(0, 1, 3));
  pose.maxAvgNodeDeviationE = 0.5f;
  Written("filled-pose-estimation", pose);

  epi_CommonDCR carrier;
  eim_ByteImage image(4, 3, false);
  image >> carrier;
  carrier.confidence(0.5f);
  Written("filled-carrier", carrier);
  epi_DataChannel channel;
  channel.maxBufferSize(3);
  channel.in(carrier);
  carrier.confidence(0.25f);
  channel.in(carrier);
  Written("filled-data-channel", channel);

  // the local-feature library's whole-image detectors and topology layers around one
  // two-stage rect cascade on a 12 x 12 window
  vlf_CompactRectFeature rect;
  rect.patchWidthE = rect.patchHeightE = 12;
  rect.invAreaE = 1.0f / 144.0f;
  rect.stageSizeArrE.size(2);
  rect.stageSizeArrE[0] = rect.stageSizeArrE[1] = 1;
  rect.rejThrArrE.size(2);
  rect.rejThrArrE[0] = rect.rejThrArrE[1] = 0;
  vlf_CompactRectData atom;
  atom.type(3);
  atom.x = atom.y = 2;
  atom.w = atom.h = 4;
  atom.argWeight = 64;
  atom.argOffset = 8 << 24;
  atom.actShift = 16;
  for (int32 b = 0; b < 16; ++b) atom.actArr[b] = int8((b - 8) * 16);
  rect.atomsE = {atom, atom};
  rect.resetActiveStages();
  vlf_Specs specs = rect.specs();
  specs.transDevE = 1;
  specs.rollDevE = 10;
  rect.specs(specs);
  egp_SpatialGraph eyes;
  eyes.addNode().idE = 1;
  eyes.addNode().idE = 2;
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
  advanced.preChannelsE.featureListE.append() = rect;
  advanced.mainChannelsE.featureListE.append() = rect;
  Written("filled-advanced-detector", advanced);
  vlf_ChannelDetector channels;
  channels.patchSizeE = advanced.patchSizeE;
  channels.refGraphE = eyes;
  channels.scaleStepE = 1.25f;
  ebs_ObjectList group;
  group.append(ebs_StringObj(ebs_String("f")));
  group.append(rect);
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
  layer.featureSetE.set(int64(1), rect);
  layer.featureSetE.set(int64(2), rect);
  vtp_Topology topology;
  topology.modelE = eyes;
  ebs_IntAssoc names;
  names.add("Left eye", 1);
  names.add("Right eye", 2);
  vlf_LocalTopologyLayerDetector layers;
  layers.topologyE = topology;
  layers.idAssocE = names;
  layers.layerArrE.append() = layer;
  layers.initFeatures();
  Written("filled-topology-layers", layers);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s objects|bitmaps|templates SEED_FOLDER\n", argv[0]);
    return 2;
  }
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
  FilledObjects();
  // class ids: branch (10 bits), library (10 bits), class (12 bits)
  for (uint32 branch = 0; branch < 4; ++branch) {
    for (uint32 lib = 0; lib < 64; ++lib) {
      for (uint32 cls = 1; cls < 512; ++cls) {
        const uint32 id = branch << 22 | lib << 12 | cls;
        if (!ebs_isClassId(id)) continue;
        const ebs_ClassId& cid = ebs_classId(id);
        for (uint8 form : {0, 1}) {
          try {
            std::unique_ptr<ebs_Object> object(cid.create());
            if (!object) continue;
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
