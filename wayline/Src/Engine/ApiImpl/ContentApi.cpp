/*
 * Puts the public content interfaces on top of the engine's content classes: items, lists, the
 * store browser, the store and the manager. Most calls go straight to the engine object behind the
 * face; the work done here is translating strings, versions and item pointers. Engine items leave
 * through PublicItem and come back through EngineItem, so the engine never sees a public pointer.
 * Text, lists and versions are returned as pointers to members of the face, which a later call of
 * the same getter refills. Lists and single-item requests put an object of their own between the
 * engine and the caller's listener, because the engine's callbacks carry engine types.
 */
#include "Engine/ApiImpl/ContentApi.h"

#include <vector>

#include "Engine/Extras/ContentStore.h"
#include "Engine/Extras/ContentStoreBrowser.h"
#include "Icon/IconHandles.h"
#include "Platform/Internet/NotificationsManager.h"

namespace tq7ApiImpl {

namespace {
// The factory that PublicItem hands to GetAttachment; the face it makes is tied to its engine item
// as an attachment.
CContentStoreItem::IAttachment* MakeItemApi(CContentStoreItem* item) { return new CContentItemApi(item); }

// An engine string without a buffer goes in as an empty literal, so Assign is not given a null
// pointer.
void SetText(TStringImpl& out, const tq7PWString& text) {
  out.Assign(text.GetString() ? text.GetString() : u"", int32(text.GetLength()));
}
// The reverse of SetText: a public string with a null buffer becomes an empty engine string, and
// its length is not looked at.
tq7PWString Text(const tq7Api::IString& text) {
  return text.GetBuffer() ? tq7PWString(text.GetBuffer(), uint32(text.GetLength())) : tq7PWString();
}
tq7Api::TExtrasVersion Version(const CContentStoreItem::TVersion& v) { return tq7Api::TExtrasVersion{v.major, v.minor}; }
}  // namespace

// Null passes through, so callers can wrap the result of an engine lookup without checking it
// first. The static_cast holds only while each attachment of an item is made by MakeItemApi; an
// attachment of another type would be read as a CContentItemApi.
tq7Api::IContentStoreItem* PublicItem(CContentStoreItem* item) {
  if (!item) return nullptr;
  return static_cast<CContentItemApi*>(item->GetAttachment(MakeItemApi));
}

// Null for a null pointer and for an item of some other IExtrasItem implementation alike, since
// dynamic_cast fails quietly on both. Callers must treat null as "not one of ours".
CContentStoreItem* EngineItem(const tq7Api::IExtrasItem* item) {
  const CContentItemApi* face = dynamic_cast<const CContentItemApi*>(item);
  return face ? face->Item() : nullptr;
}

// ---------------------------------------------------------------------------
// Item

const tq7Api::IString* CContentItemApi::GetName() {
  // The text is fetched again on each call into the one member, so a pointer from an earlier call
  // shows the new text. A caller that needs the old value must copy it.
  SetText(m_name, m_pItem->GetName());
  return &m_name;
}
tq7Api::TLargeInteger CContentItemApi::GetId() const { return tq7Api::TLargeInteger(m_pItem->GetId()); }
const tq7Api::IString* CContentItemApi::GetDescription() {
  SetText(m_description, m_pItem->GetDescription());
  return &m_description;
}
const tq7Api::IList<tq7Api::IString>* CContentItemApi::GetCountries() {
  // The list is reused between calls; without the Clear the codes would be added once more on each
  // call.
  m_countries.Clear();
  for (const std::string& code : m_pItem->GetCountries()) m_countries.Add(TStringImpl(code.c_str()));
  return &m_countries;
}
const tq7Api::ILanguage* CContentItemApi::GetLanguage() {
  m_language = CLanguageImpl(m_pItem->GetLanguage());
  return &m_language;
}
tq7Api::TExtrasType CContentItemApi::GetType() const { return m_pItem->GetType(); }
const tq7Api::IString* CContentItemApi::GetFilePath() {
  SetText(m_filePath, m_pItem->GetFilePath());
  return &m_filePath;
}
const tq7Api::TExtrasVersion* CContentItemApi::GetInstalledVersion() {
  m_installedVersion = Version(m_pItem->GetInstalledVersion());
  return &m_installedVersion;
}
// Judged by the size for kind 2 alone; sizes of other kinds play no part.
bool CContentItemApi::IsEmpty() { return m_pItem->GetSize(2) == 0; }
int64_t CContentItemApi::GetExpectedSize() { return m_pItem->GetExpectedSize(); }
int64_t CContentItemApi::GetDownloadedSize() { return m_pItem->GetDownloadedSize(); }
bool CContentItemApi::IsInstalled() { return m_pItem->IsInstalled(); }
tq7Api::IContentStoreItem* CContentItemApi::GetUpdateItem() { return PublicItem(m_pItem->GetUpdateItem()); }
bool CContentItemApi::IsNotInstalled() { return m_pItem->IsNotInstalled(); }
int CContentItemApi::Download(tq7Api::IProgressListener* listener, bool allowHeld) {
  return m_pItem->Download(listener, allowHeld);
}
bool CContentItemApi::IsDownloading() { return m_pItem->IsDownloading(); }
// A conversion by number: the engine's status values and TItemStatus have to stay in step, as no
// table maps one to the other.
tq7Api::IExtrasItem::TItemStatus CContentItemApi::GetStatus() { return TItemStatus(m_pItem->GetStatus()); }
int CContentItemApi::Pause(bool reportAsPaused) { return m_pItem->Pause(reportAsPaused); }
int CContentItemApi::Cancel() { return m_pItem->Cancel(); }
int CContentItemApi::GetProgress() { return m_pItem->GetProgress(); }
// The url is required (-15 without it), the file name is optional. Both are first fetched into
// locals, so on an engine error the caller's strings keep what they held.
int CContentItemApi::GetDownloadUrl(tq7Api::IString* url, tq7Api::IString* fileName, int versionKind) {
  if (!url) return -15;
  tq7PAString address;
  tq7PWString name;
  const int32 code = m_pItem->GetDownloadUrl(address, name, versionKind);
  if (code != 0) return code;
  url->AssignUtf8(address.GetString() ? address.GetString() : "", int32(address.GetLength()));
  if (fileName) fileName->Assign(name.GetString() ? name.GetString() : u"", int32(name.GetLength()));
  return 0;
}
int CContentItemApi::Delete() { return m_pItem->Delete(); }
int CContentItemApi::MoveContent(int storage, tq7Api::IProgressListener* listener) {
  return m_pItem->MoveContent(storage, listener);
}
int CContentItemApi::CancelMove(tq7Api::IProgressListener* listener) { return m_pItem->CancelMove(listener); }
int CContentItemApi::GetStorage() { return m_pItem->GetStorage(); }
bool CContentItemApi::HasPreview() { return m_pItem->HasPreview(); }
int CContentItemApi::GetPreview(const tq7Api::IIcon*& out) {
  // The engine fills a pointer of its own icon type, which the caller's IIcon reference cannot
  // bind to, hence the local. On an error code the caller gets null and not a leftover pointer.
  const tq7Api::StreamIconImpl* icon = nullptr;
  const int32 code = m_pItem->GetPreview(icon);
  out = code == 0 ? icon : nullptr;
  return code;
}
tq7Api::IParameters* CContentItemApi::GetParameters() { return &m_pItem->GetParameters(); }
bool CContentItemApi::IsFolder() { return m_pItem->IsFolder(); }
tq7Api::TLargeInteger CContentItemApi::GetParentId() { return tq7Api::TLargeInteger(m_pItem->GetParentId()); }
int CContentItemApi::GetCount0() { return m_pItem->GetCount0(); }
int CContentItemApi::GetCount1() { return m_pItem->GetCount1(); }
int CContentItemApi::GetCount2() { return m_pItem->GetCount2(); }
int CContentItemApi::GetSortNumber() { return m_pItem->GetSortNumber(); }
// Kind 2 gives the catalogue version, every other kind the reference version. Both share
// m_version: after GetVersion(2) and then GetVersion(1), the two pointers are the same and both
// show the reference version, so copy the first before asking for the second.
const tq7Api::TExtrasVersion* CContentItemApi::GetVersion(int kind) {
  m_version = Version(kind == 2 ? m_pItem->GetCatalogueVersion() : m_pItem->GetReferenceVersion());
  return &m_version;
}
int64_t CContentItemApi::GetSize(int kind) { return m_pItem->GetSize(kind); }
bool CContentItemApi::HasPreviewType() { return m_pItem->HasPreviewType(); }
const tq7Api::IPrice* CContentItemApi::GetPrice() { return m_pItem->GetPrice(0); }
const tq7Api::IPrice* CContentItemApi::GetSecondPrice() { return m_pItem->GetSecondPrice(); }
int CContentItemApi::DownloadContent(tq7Api::IProgressListener* listener, int versionKind, int storagePolicy,
                                     bool allowHeld) {
  return m_pItem->DownloadContent(listener, versionKind, storagePolicy, allowHeld);
}
// The engine item's own lock, so holders through the face and inside the engine exclude each
// other.
tq7PCriticalSection& CContentItemApi::GetLock() { return m_pItem->GetLock(); }

// ---------------------------------------------------------------------------
// Lists

void CExtrasListApi::Detach() {
  // The engine list has to be told while m_pList is still set. Afterwards the face remains a valid
  // object that acts as an empty list: Count gives 0, GetAt null, and Add and Remove do nothing.
  if (m_pList) m_pList->ClearObserverIf(this);
  m_pList = nullptr;
  m_pObserver = nullptr;
}

int CExtrasListApi::Count() { return m_pList ? m_pList->Count() : 0; }

tq7Api::IExtrasItem* CExtrasListApi::GetAt(int index) {
  return m_pList ? PublicItem(m_pList->GetAt(index)) : nullptr;
}

int CExtrasListApi::SetObserver(tq7Api::IExtrasListObserver* observer) {
  if (!m_pList) return 0;
  // The caller's observer is kept here and the face itself registers with the engine list, whose
  // callback speaks of a CExtrasList. It is stored before registering, so a change reported during
  // SetObserver already reaches it. A null observer means the same as ClearObserver.
  m_pObserver = observer;
  if (observer) return m_pList->SetObserver(this);
  m_pList->ClearObserverIf(this);
  return 0;
}

int CExtrasListApi::ClearObserver() {
  m_pObserver = nullptr;
  if (m_pList) m_pList->ClearObserverIf(this);
  return 0;
}

void CExtrasListApi::Add(tq7Api::IExtrasItem* item) {
  CContentStoreItem* engine = EngineItem(item);
  // Null and foreign items are dropped without a word, since the method has no result to report
  // them with.
  if (engine && m_pList) m_pList->Add(engine);
}

void CExtrasListApi::Remove(tq7Api::IExtrasItem* item) {
  if (!m_pList) return;
  // A foreign item is in no list; the observer hears of the call as of any
  // other removal.
  CContentStoreItem* engine = EngineItem(item);
  if (engine) {
    m_pList->Remove(engine);
  } else if (m_pObserver) {
    m_pObserver->OnListChanged(m_pSelf);
  }
}

void CExtrasListApi::ListChanged(CExtrasList*) {
  // The observer is given m_pSelf, as the engine list in the argument is not a type its interface
  // knows.
  if (m_pObserver) m_pObserver->OnListChanged(m_pSelf);
}

// ---------------------------------------------------------------------------
// Browser

int CContentStoreBrowserApi::OpenRootCatalog(int kind, tq7Api::IProgressListener* listener,
                                             const tq7Api::IList<tq7Api::IString>* filter) {
  // No filter and an empty filter stay distinct: null is passed on as null, while a list of no
  // texts arrives as a pointer to an empty vector.
  if (!filter) return m_pBrowser->OpenRootCatalog(kind, listener, nullptr);
  std::vector<tq7PWString> texts;
  for (int i = 0; i < filter->Count(); ++i) {
    const tq7Api::IString* text = filter->GetAt(i);
    // A null entry becomes an empty text and is not skipped, so the texts keep their count and
    // positions.
    texts.push_back(text ? Text(*text) : tq7PWString());
  }
  // The vector goes away when this call returns, so the browser must not hold on to the pointer
  // for a reply that comes later.
  return m_pBrowser->OpenRootCatalog(kind, listener, &texts);
}
int CContentStoreBrowserApi::OpenChildCatalog(int index, tq7Api::IProgressListener* listener) {
  return m_pBrowser->OpenChildCatalog(index, listener);
}
bool CContentStoreBrowserApi::IsCatalogOpen() { return m_pBrowser->IsCatalogOpen(); }
bool CContentStoreBrowserApi::IsTopLevel() { return m_pBrowser->IsTopLevel(); }
int CContentStoreBrowserApi::OpenParentCatalog(tq7Api::IProgressListener* listener) {
  return m_pBrowser->OpenParentCatalog(listener);
}
int CContentStoreBrowserApi::Search(uint32_t number, const tq7Api::IString& text, const tq7Api::IString& secondText,
                                    tq7Api::IProgressListener* listener) {
  return m_pBrowser->Search(number, Text(text), Text(secondText), listener);
}
int CContentStoreBrowserApi::SearchRelated(tq7Api::IContentStoreItem* item, tq7Api::IProgressListener* listener) {
  CContentStoreItem* engine = EngineItem(item);
  // Covers a null item as well as one that has no engine item behind it.
  if (!engine) return -15;
  return m_pBrowser->SearchRelated(engine, listener);
}
int CContentStoreBrowserApi::OpenOverlayCatalog(int overlay, tq7Api::IProgressListener* listener) {
  return m_pBrowser->OpenOverlayCatalog(overlay, listener);
}
int CContentStoreBrowserApi::Cancel(tq7Api::IProgressListener* listener) { return m_pBrowser->Cancel(listener); }
int CContentStoreBrowserApi::GetItemCount() { return m_pBrowser->GetItemCount(); }
tq7Api::IContentStoreItem* CContentStoreBrowserApi::GetItem(int index) {
  return PublicItem(m_pBrowser->GetItem(index));
}

// ---------------------------------------------------------------------------
// Store

// One single-item request: the browser writes the engine's item when the
// reply completes, and the caller's location gets its public face just
// before the caller's listener hears of the completion.
class CContentStoreApi::CRequest : public tq7Api::IProgressListener, public tq7Alloc {
 public:
  // The listener must not be null: the forwarding methods below use it unchecked, and RequestItem
  // refuses a null one before it gets here.
  CRequest(CContentStoreApi* owner, tq7Api::IContentStoreItem** out, tq7Api::IProgressListener* listener)
      : m_pOwner(owner), m_pOut(out), m_pListener(listener) {}
  // Takes this object out of the notifications manager, so that no progress call still waiting
  // there reaches a deleted request. The manager itself may be absent.
  ~CRequest() override {
    if (tq7PNotificationsManager* notifications = tq7PNotificationsManager::GetInstance())
      notifications->RemoveProgress(this);
  }
  // Where the engine writes its item. The address lies inside this object, so the request has to
  // live until the reply is in.
  CContentStoreItem** Slot() { return &m_pItem; }
  void NotifyStart(bool value) override { m_pListener->NotifyStart(value); }
  int GetProgressStep() override { return m_pListener->GetProgressStep(); }
  int GetProgressInterval() override { return m_pListener->GetProgressInterval(); }
  void NotifyProgress(int value) override { m_pListener->NotifyProgress(value); }
  void NotifyStatusChanged() override { m_pListener->NotifyStatusChanged(); }
  // Ends the request, and the order matters. The caller's location is written first, so the
  // listener finds it filled. The request leaves the owner's set before it is deleted, or the
  // store's destructor would delete it again. The listener is called last, through a local copy,
  // because the members are gone by then; it can therefore start a new request from inside the
  // callback.
  void NotifyComplete(int code, const tq7Api::IString* message) override {
    if (m_pOut) *m_pOut = PublicItem(m_pItem);
    tq7Api::IProgressListener* listener = m_pListener;
    CContentStoreApi* owner = m_pOwner;
    owner->m_requests.erase(this);
    delete this;
    listener->NotifyComplete(code, message);
  }

 private:
  CContentStoreApi* m_pOwner;
  // The caller's variable, written again at completion, so it must outlive the request.
  tq7Api::IContentStoreItem** m_pOut;
  tq7Api::IProgressListener* m_pListener;
  CContentStoreItem* m_pItem = nullptr;
};

CContentStoreApi::~CContentStoreApi() {
  // Requests still open are deleted without a NotifyComplete to their listeners. The loop can walk
  // the set directly because a request's destructor does not erase itself from it; only
  // NotifyComplete does.
  for (CRequest* request : m_requests) delete request;
}

int CContentStoreApi::RequestItem(tq7Api::IContentStoreItem** out, uint64_t key,
                                  tq7Api::IProgressListener* listener) {
  // Even with a bad argument the engine store is asked, with nulls, because its -33 takes
  // precedence: a null out gives -33 when the store answers that, and -15 for any other answer.
  if (!out || !listener) return m_pStore->RequestItem(nullptr, key, nullptr) == -33 ? -33 : -15;
  CRequest* request = new CRequest(this, out, listener);
  if (!request) return -14;
  const int32 code = m_pStore->RequestItem(request->Slot(), key, request);
  if (code != 0) {
    // A refused request was not yet entered in m_requests, so deleting it is all the cleanup
    // needed.
    delete request;
    return code;
  }
  *out = PublicItem(*request->Slot());
  m_requests.insert(request);
  return 0;
}
int CContentStoreApi::Cancel(tq7Api::IProgressListener* listener) { return m_pStore->Cancel(listener); }
int CContentStoreApi::CheckForUpdates(tq7Api::IProgressListener* listener) {
  return m_pStore->CheckForUpdates(listener);
}
int CContentStoreApi::CancelUpdateCheck(tq7Api::IProgressListener* listener) {
  return m_pStore->CancelUpdateCheck(listener);
}
tq7Api::IContentStoreItem* CContentStoreApi::GetKnownItem(uint64_t key) {
  return PublicItem(m_pStore->GetKnownItem(key));
}
void CContentStoreApi::Refresh() { m_pStore->Refresh(); }

// ---------------------------------------------------------------------------
// Manager

CContentManagerApi::CContentManagerApi(CContentManager* manager) : m_pManager(manager) {}

CContentManagerApi::~CContentManagerApi() {}

void CContentManagerApi::SetLargeDownloadLimit(int64_t size, int maxParallel) {
  m_pManager->SetLargeDownloadLimit(size, maxParallel);
}
void CContentManagerApi::SetRestrictedDownloadLimit(int64_t size) { m_pManager->SetRestrictedModeMaxSize(size); }
void CContentManagerApi::DetachLists() {
  // The faces stay in m_lists, so list pointers already handed out remain usable; only their tie
  // to the engine lists is cut. This has to happen while those engine lists still exist, as Detach
  // calls into them.
  for (auto& list : m_lists) list.second->Detach();
}
tq7Api::ILoginService* CContentManagerApi::GetLoginService() { return m_pManager->GetLoginService(); }
tq7Api::IContentStore* CContentManagerApi::GetContentStore() {
  // Made on first use and kept, so later calls return the same object. While the manager has no
  // store the result is null and nothing is remembered, so the next call tries again.
  if (!m_store && m_pManager->GetContentStore()) m_store.reset(new CContentStoreApi(m_pManager->GetContentStore()));
  return m_store.get();
}
tq7Api::ITraffic* CContentManagerApi::GetTraffic() { return m_pManager->GetTraffic(); }
tq7Api::IContentStoreItem* CContentManagerApi::FindLocalItem(tq7Api::TLargeInteger key) {
  return PublicItem(m_pManager->FindLocalItem(key));
}
int CContentManagerApi::AddContentFile(const tq7Api::IString* path) { return m_pManager->AddContentFile(path); }

// One face per kind, owned by m_lists: repeated calls give the same pointer, and an observer set
// through it stays in place. A kind without an engine list gives null and is asked for again next
// time.
tq7Api::IExtrasList* CContentManagerApi::List(int32 kind) {
  auto found = m_lists.find(kind);
  if (found != m_lists.end()) return found->second.get();
  CExtrasList* list = m_pManager->GetExtrasList(kind, true);
  if (!list) return nullptr;
  CExtrasListApi* face = new CExtrasListApi(list);
  if (!face) return nullptr;
  // The entry is made only once the face exists. Indexing the map earlier could leave a null entry
  // behind, which the lookup above would return as found and DetachLists would dereference.
  m_lists[kind].reset(face);
  return face;
}

}  // namespace tq7ApiImpl
