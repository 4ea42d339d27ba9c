// The engine's landmark exchange: landmark lists and whole stores exported
// as exchange documents to files and strings, documents imported into
// lists and stores, and landmark lists in the binary list file. The
// services manager holds one converter and hands it the landmark store
// manager, whose stores give each exported landmark its categories.
#pragma once
#include <deque>

#include "Engine/JSR293/Landmarks/LMX/LmxElements.h"
#include "Engine/JSR293/Landmarks/LMX/LmxParser.h"
#include "LandmarkExchangeApi.h"

class CLmxConverter : public tq7Api::ILandmarkExport, public ILmxParserObserver, public tq7Alloc {
 public:
  // manager: where the categories of exported landmarks are looked up (null:
  // only the extra category is written).
  explicit CLmxConverter(tq7Api::ILandmarkStoreManager* manager = nullptr) : m_manager(manager) {}
  ~CLmxConverter() override { ClearStack(); }
  void SetStoreManager(tq7Api::ILandmarkStoreManager* manager) { m_manager = manager; }

  int32 ExportToString(tq7Api::IString& result, const tq7Api::IList<tq7Api::ILandmark>& landmarks) override;
  int32 ImportFromString(tq7Api::ILandmarkList*& result, const tq7Api::IString& text) override;
  int32 ExportToFile(const tq7Api::IString& path, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
                     const tq7Api::IString* extraCategory) override;
  int32 ExportStoreToFile(const tq7Api::IString& path, tq7Api::ILandmarkStore& store,
                          const tq7Api::IString* extraCategory) override;
  // Landmarks without a category are stored without one; a category the
  // store already has (by name, ignoring case) takes the landmark.
  int32 ImportToStore(const tq7Api::IString& path, tq7Api::ILandmarkStore& store,
                      const tq7Api::IString* defaultCategory, bool allowDuplicates) override;
  int32 ImportFromBinaryFile(tq7Api::ILandmarkList*& result, const tq7Api::IString& path) override;
  int32 ExportToBinaryFile(const tq7Api::IString& path, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
                           bool overwrite) override;

  bool OnStartElement(const tq7PWString& name) override;
  bool OnText(const tq7PWString& text) override;
  bool OnEndElement(const tq7PWString& name) override;

  // The document of landmarks written to stream: 0, -1 or -15.
  int32 Export(tq7PStream& stream, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
               const tq7Api::IString* extraCategory);
  // The document in stream read into list: true on success.
  bool Import(tq7PStream& stream, CLmxLandmarkList& list, const tq7Api::IString* defaultCategory);

 private:
  void ClearStack();
  // Writes the document of the built tree to stream; false at the first
  // failed write.
  static bool Write(ILmxElement& root, tq7PStream& stream);
  bool Prepare(CLmxLandmark& working, const tq7Api::ILandmark& landmark, const tq7Api::IString* extraCategory);

  tq7Api::ILandmarkStoreManager* m_manager;
  std::deque<ILmxElement*> m_stack;
  CLmxParser m_parser;
};
