/*
 * Exports build a tree of elements from landmarks and write it to a stream; imports go the other
 * way, with the parser's callbacks growing a tree on m_stack that is then applied to a list. The
 * file, string and store entry points are wrappers that supply the stream or list and turn
 * failures into codes. Import shares m_stack and m_parser between calls, so one converter runs one
 * import at a time. The binary list file bypasses the tree and goes straight to CLandmarkListFile.
 */
#include "Engine/JSR293/Landmarks/LmxConverter.h"

#include "Engine/JSR293/Landmarks/LandmarkListFile.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Streams/FileStream.h"
#include "Platform/Streams/MemStream.h"
#include "Platform/System.h"

namespace {

const wchar kFile[] = u"Engine/JSR293/Landmarks/LmxConverter";

// Makes an empty string and a null pointer the same, so the later code needs only a null test to
// know whether a category was given.
const tq7Api::IString* Given(const tq7Api::IString* s) { return s && s->GetLength() > 0 ? s : nullptr; }

}  // namespace

// Open elements are not yet children of one another (OnEndElement attaches them on closing), so
// each one on the stack is deleted by itself.
void CLmxConverter::ClearStack() {
  for (ILmxElement* e : m_stack) delete e;
  m_stack.clear();
}

bool CLmxConverter::Prepare(CLmxLandmark& working, const tq7Api::ILandmark& landmark,
                            const tq7Api::IString* extraCategory) {
  // Export reuses one working landmark for its whole loop: without this reset, the categories and
  // the category position of the previous landmark would carry over into the next.
  working.Categories().Clear();
  working.nextCategory = 0;
  if (extraCategory && !working.AddCategoryName(*extraCategory)) return false;
  working.CopyFrom(landmark);
  // Store id -1 means the landmark belongs to no store, so there is no listing to ask for.
  if (m_manager && working.GetStoreId() != -1) {
    // The store's listing replaces the extra category; stores that keep no
    // categories answer -4 and leave it.
    if (tq7Api::ILandmarkStore* store = m_manager->OpenLandmarkStore(working.GetStoreId())) {
      store->GetLandmarkCategories(working.Categories(), working.GetId());
      m_manager->ReleaseLandmarkStore(store);
    }
  }
  return true;
}

int32 CLmxConverter::Export(tq7PStream& stream, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
                            const tq7Api::IString* extraCategory) {
  extraCategory = Given(extraCategory);
  const uint32 count = landmarks.GetCount();
  // An empty list is refused before anything is written to the stream.
  if (count == 0) return -15;
  CRootElement root;
  CLmxLandmark working;
  // A single landmark is built directly under the root; two or more are wrapped in a collection
  // element.
  if (count == 1) {
    const tq7Api::ILandmark* l = landmarks.GetAt(0);
    bool empty = true;
    if (!l || !Prepare(working, *l, extraCategory) || !root.Build(nullptr, &working, empty)) return -1;
  } else {
    CLandmarkCollectionElement* collection = new CLandmarkCollectionElement();
    bool empty = true;
    for (uint32 i = 0; i < count; ++i) {
      const tq7Api::ILandmark* l = landmarks.GetAt(i);
      CLandmarkElement* element = new CLandmarkElement();
      bool elementEmpty = true;
      // The element is built with the collection as its parent but is not yet appended to it, so a
      // failure here has to delete both.
      if (!l || !Prepare(working, *l, extraCategory) || !element->Build(collection, &working, elementEmpty)) {
        delete element;
        delete collection;
        return -1;
      }
      // A landmark that yields no content is left out. If that happens to all of them, the
      // collection is dropped too and the root is written without children.
      if (elementEmpty) {
        delete element;
        continue;
      }
      empty = false;
      if (!collection->Append(element)) {
        delete collection;
        return -1;
      }
    }
    if (empty) {
      delete collection;
    } else if (!root.Append(collection)) {
      return -1;
    }
  }
  return Write(root, stream) ? 0 : -1;
}

namespace {
// The document reaches its stream in pieces of at least this many bytes
// (the last one may be shorter): it is written into a memory stream of its
// own first, handed on whenever a landmark leaves more than that in it.
constexpr uint32 kWritePiece = 32768;
}  // namespace

bool CLmxConverter::Write(ILmxElement& root, tq7PStream& stream) {
  tq7PBinMem piece;
  if (!piece.Create(2 * kWritePiece, true)) return false;
  // Hands the collected bytes on once there are enough of them, or whatever is left when last is
  // set. With 32767 bytes in the piece handOn(false) does nothing; with 32768 it writes them all.
  // An empty piece counts as success.
  auto handOn = [&](bool last) {
    const uint32 bytes = uint32(piece.GetSize());
    if (bytes == 0 || (!last && bytes < kWritePiece)) return true;
    // A short write counts as a failure. Creating the piece again starts it afresh, otherwise the
    // bytes already handed on would go out a second time with the next piece.
    return stream.Write(piece.GetData(), bytes) == bytes && piece.Create(2 * kWritePiece, true);
  };
  auto whole = [&](ILmxElement& e) { return e.WriteStart(piece) && e.WriteContent(piece) && e.WriteEnd(piece); };
  // The root's and the collection's content are their children, each
  // written whole in turn.
  if (!root.WriteStart(piece)) return false;
  for (uint32 i = 0; i < root.GetChildCount(); ++i) {
    ILmxElement& top = *root.GetChild(i);
    // A lone landmark sits here without a collection. A collection is opened and closed by hand
    // instead, so that the piece can be handed on between its landmarks.
    if (top.GetType() != ILmxElement::kLandmarkCollection) {
      if (!whole(top) || !handOn(false)) return false;
      continue;
    }
    if (!top.WriteStart(piece)) return false;
    for (uint32 k = 0; k < top.GetChildCount(); ++k)
      if (!whole(*top.GetChild(k)) || !handOn(false)) return false;
    if (!top.WriteEnd(piece)) return false;
  }
  // The end tags and any remainder below the piece size reach the stream only through this last
  // call.
  return root.WriteEnd(piece) && handOn(true);
}

int32 CLmxConverter::ExportToString(tq7Api::IString& result, const tq7Api::IList<tq7Api::ILandmark>& landmarks) {
  tq7PBinMem memory;
  if (!memory.Create(4096, true)) return -14;
  int32 r = Export(memory, landmarks, nullptr);
  if (r != 0) return r;
  const uint32 bytes = uint32(memory.GetSize());
  // The stream counts bytes and the string counts two-byte characters: 200 bytes become a length
  // of 100.
  return result.Assign(reinterpret_cast<const wchar*>(memory.GetData()), int32((bytes + 1) / 2));
}

int32 CLmxConverter::ExportToFile(const tq7Api::IString& path, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
                                  const tq7Api::IString* extraCategory) {
  tq7PBinFile file;
  if (!file.Open(path.GetBuffer(), 3, 0, 0)) return CStaticData::TakeLastErrorCode();
  int32 r = Export(file, landmarks, extraCategory);
  // Buffered data can still fail to reach the file here. That turns a success into -1, while an
  // earlier error code is kept.
  if (!file.Flush() && r == 0) r = -1;
  file.Close();
  return r;
}

int32 CLmxConverter::ExportStoreToFile(const tq7Api::IString& path, tq7Api::ILandmarkStore& store,
                                       const tq7Api::IString* extraCategory) {
  tq7Api::ILandmarkList* list = nullptr;
  int32 r = store.CreateLandmarkList(list, -1);
  if (r != 0) return r;
  if (!list) return -14;
  r = ExportToFile(path, *list, extraCategory);
  list->Release();
  return r;
}

// The tree is applied only after the whole document has been parsed, so a document that fails to
// parse leaves list untouched.
bool CLmxConverter::Import(tq7PStream& stream, CLmxLandmarkList& list, const tq7Api::IString* defaultCategory) {
  defaultCategory = Given(defaultCategory);
  ClearStack();
  m_parser.Set(&stream, this);
  // OnEndElement leaves the outermost element on the stack, which is where the finished tree is
  // picked up; any other outermost type is refused.
  bool ok = m_parser.Parse() && !m_stack.empty() && m_stack.back()->GetType() == ILmxElement::kRoot;
  if (ok) {
    CRootElement* root = static_cast<CRootElement*>(m_stack.back());
    root->SetTarget(&list, defaultCategory);
    CLmxLandmark working;
    ok = root->ResetWorking(working) && root->Apply(nullptr, working);
    // The root points at the caller's list and category only while it is applied.
    root->SetTarget(nullptr, nullptr);
  }
  // Deletes the tree, or on failure whatever elements were still open, so the next import starts
  // with an empty stack.
  ClearStack();
  return ok;
}

int32 CLmxConverter::ImportFromString(tq7Api::ILandmarkList*& result, const tq7Api::IString& text) {
  CLmxLandmarkList* list = new CLmxLandmarkList();
  // The stream takes its size in bytes, twice the character count. result is assigned only after a
  // successful import.
  tq7PBinMem memory(const_cast<wchar*>(text.GetBuffer()), uint32(text.GetLength()) * 2);
  if (!Import(memory, *list, nullptr)) {
    list->Release();
    return CStaticData::TakeLastErrorCode();
  }
  result = list;
  return 0;
}

int32 CLmxConverter::ImportToStore(const tq7Api::IString& path, tq7Api::ILandmarkStore& store,
                                   const tq7Api::IString* defaultCategory, bool allowDuplicates) {
  // The block below closes the file before the store is touched.
  CLmxLandmarkList imported;
  {
    tq7PBinFile file;
    if (!file.Open(path.GetBuffer(), 2, 0, 0)) return -6;
    if (!Import(file, imported, defaultCategory)) return CStaticData::TakeLastErrorCode();
  }
  tq7Api::ILandmarkList* stored = nullptr;
  int32 r = store.CreateLandmarkList(stored, -1);
  if (r < 0) return r;
  // The check runs over all imported landmarks before the first is added, so one duplicate refuses
  // the whole import with -1 and leaves the store unchanged. A duplicate has the same store id, id
  // and additional text; name and position are not compared.
  if (!allowDuplicates && stored) {
    for (uint32 i = 0; i < imported.GetCount(); ++i) {
      const CLmxLandmark& a = *imported.At(i);
      for (uint32 j = 0; j < stored->GetCount(); ++j) {
        const tq7Api::ILandmark& b = *stored->GetAt(j);
        if (a.GetStoreId() == b.GetStoreId() && a.GetId() == b.GetId() &&
            a.GetAdditionalText().Compare(b.GetAdditionalText()) == 0) {
          stored->Release();
          return -1;
        }
      }
    }
  }
  if (stored) stored->Release();
  for (uint32 i = 0; i < imported.GetCount(); ++i) {
    CLmxLandmark& l = *imported.At(i);
    if (l.GetCategoryCount() == 0) {
      // Without any category the landmark is stored on its own.
      if ((r = store.AddLandmark(l, -1)) < 0) return r;
      continue;
    }
    // The landmark is added once for each of its categories, so one with two categories goes to
    // AddLandmark twice. An error returns at once, and what was added before it stays in the
    // store.
    for (int32 k = 0; k < l.GetCategoryCount(); ++k) {
      CJSRLandmarkCategoryRecord category;
      category.SetName(l.GetCategory(k)->GetName());
      r = store.AddCategory(category);
      if (r == -5) {
        // The store has it: file the landmark under the category of that
        // name.
        tq7ApiImpl::CCategoryListImpl all;
        if ((r = store.GetCategories(all)) < 0) return r;
        for (uint32 c = 0; c < all.GetCount(); ++c)
          if (all.GetAt(c)->GetName().CompareNoCase(category.GetName()) == 0) category.SetId(all.GetAt(c)->GetId());
      } else if (r < 0) {
        return r;
      }
      if ((r = store.AddLandmark(l, int32(category.GetId()))) < 0) return r;
    }
  }
  return 0;
}

int32 CLmxConverter::ImportFromBinaryFile(tq7Api::ILandmarkList*& result, const tq7Api::IString& path) {
  tq7ApiImpl::CLandmarkListImpl* list = new tq7ApiImpl::CLandmarkListImpl();
  int32 r = CLandmarkListFile::ReadLandmarkListFile(*list, path.GetBuffer());
  // Only negative results are errors; any other result of the reader is reported as 0.
  if (r < 0) {
    list->Release();
    return r;
  }
  result = list;
  return 0;
}

int32 CLmxConverter::ExportToBinaryFile(const tq7Api::IString& path, const tq7Api::IList<tq7Api::ILandmark>& landmarks,
                                        bool overwrite) {
  return CLandmarkListFile::WriteLandmarkListFile(path.GetBuffer(), landmarks, overwrite);
}

// --- the parser's observer: the element tree ---

bool CLmxConverter::OnStartElement(const tq7PWString& name) {
  // The new element becomes the innermost open one. An unknown name returns false and adds nothing
  // to the stack.
  ILmxElement* e = ILmxElement::CreateElementByName(name.GetString());
  if (!e) {
    Assert(false, u"unknown element", kFile, __LINE__);
    return false;
  }
  try {
    m_stack.push_back(e);
  } catch (...) {
    // The stack did not take the element, so nothing else would delete it.
    delete e;
    return false;
  }
  return true;
}

// Text goes to the innermost open element; text outside of any element is refused.
bool CLmxConverter::OnText(const tq7PWString& text) { return !m_stack.empty() && m_stack.back()->SetText(text); }

bool CLmxConverter::OnEndElement(const tq7PWString& name) {
  const int32 type = ILmxElement::TypeByName(name.GetString());
  if (type < 0) return false;
  // The closing name must match the innermost open element, which rejects wrongly nested tags.
  if (m_stack.empty() || m_stack.back()->GetType() != type) return false;
  if (m_stack.size() == 1) return true;  // the outermost element stays
  ILmxElement* top = m_stack.back();
  m_stack.pop_back();
  // A child joins its parent only when it closes, with its own text and children already in place.
  // With a root and a landmark open, closing the landmark moves it from the stack into the root,
  // and closing the root leaves it as the only entry.
  return m_stack.back()->Append(top);
}
