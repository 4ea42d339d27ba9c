/*
 * Keeps a first-in, first-out queue of notifications in a circular list and puts one question at a
 * time before the user, through the host listener or the dialog presenter. A queue call copies its
 * text into a node and, if the display is ready, puts a wake node at the front and runs
 * ProcessNotifications, which shows the next entry. Answers come back through OnConfirmation into
 * the same method, which drops the shown node, tells its requester and sets the timer for the next
 * one. The same timer also carries the delayed answer to the network question. The consent
 * callbacks run from dialog buttons and check boxes and write straight to the settings, beside the
 * queue.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiNotifications.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"

#include <new>
#include <string>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace mvc {
namespace {
// Not owned. While it is null, Show returns false and a question meant for a dialog is answered
// no.
IDialogPresenter* g_presenter = nullptr;
}
void SetDialogPresenter(IDialogPresenter* presenter) { g_presenter = presenter; }
IDialogPresenter* GetDialogPresenter() { return g_presenter; }
}  // namespace mvc

namespace {

// The host of the maker's web pages ("https://<host>/terms-for-online-sales/").
const char kWebHost[] = "https://www.tarsel.invalid";

// A string without a buffer becomes an empty one, because building a u16string from a null pointer
// is undefined.
std::u16string Units(const tq7PWString& text) {
  return text.GetString() ? std::u16string(text.GetString()) : std::u16string();
}

std::u16string Text(int32 id) { return Units(GetLocalizedString(id)); }

// The format's "%s" in turn replaced by the arguments.
std::u16string Fill(const std::u16string& format, std::initializer_list<std::u16string> args) {
  // Inserted arguments are not scanned again, so a "%s" inside an argument stays as it is.
  // Placeholders beyond the last argument are kept too: "%s and %s" with the single argument "A"
  // gives "A and %s".
  std::u16string out;
  auto arg = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size() && format[i + 1] == u's' && arg != args.end()) {
      out += *arg++;
      ++i;
      continue;
    }
    out.push_back(format[i]);
  }
  return out;
}

// Works in one pass over the source, so the ampersand of an entity just written is not escaped a
// second time.
std::u16string EscapeHtml(const std::u16string& text) {
  std::u16string out;
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Links the first occurrence of the words and leaves the text unchanged when they do not occur in
// it, as can happen with a translated text. The address is widened char by char, which is right
// for ASCII paths only.
void Link(std::u16string& text, const std::u16string& words, const char* path) {
  const size_t at = text.find(words);
  if (at == std::u16string::npos) return;
  const std::string target = std::string(kWebHost) + path;
  text.replace(at, words.size(),
               u"<a href=\"" + std::u16string(target.begin(), target.end()) + u"\">" + words + u"</a>");
}

tq7PWString Wide(const std::u16string& text) { return tq7PWString(text.c_str()); }

// Null while the renderer has no instance. The consent callbacks test for this and then store
// nothing.
CTQ7CommonUiSettings* Settings() {
  return CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetSettings() : nullptr;
}

bool HasScene() { return CStaticData::Exists() && CStaticData::GetSceneMgr() != nullptr; }

const int32 kTermsAccepted = 40;  // "TermsAndConditionsAccepted"
const int32 kLocationAccess = 41;  // "LocationAccess"
const int32 kDontShowAgain = 42;  // "DontShowAgainLocationAccessDialog"
const int32 kSetDefaultLocationAccess = 43;  // "ShouldSetDefaultLocationAccessValue"

}  // namespace

CTQ7CommonUiNotifications::CTQ7CommonUiNotifications() {
  // An empty list is the sentinel pointing at itself. With neighbours on both sides of every node,
  // linking and unlinking need no special case for the first or last one.
  m_sentinel.next = m_sentinel.previous = &m_sentinel;
  m_timer.AddObserver(this, 0);
}

CTQ7CommonUiNotifications::~CTQ7CommonUiNotifications() {
  // The timer is stopped and the observer taken off before the nodes go, so no tick can reach a
  // half-destroyed queue. Requesters of nodes still waiting are not called.
  m_timer.Stop();
  m_timer.RemoveObserver(this);
  while (Node* n = Head()) Remove(n);
}

// The node must be linked in this list and must not be the sentinel. It owns its text copy but not
// its requester, so a caller that still needs the requester has to read it first.
void CTQ7CommonUiNotifications::Remove(Node* node) {
  node->previous->next = node->next;
  node->next->previous = node->previous;
  delete node->text;
  delete node;
  --m_length;
}

// The text is copied, so the caller's string need not outlive the call. With the display ready and
// nothing on screen, the notification is shown before this returns.
void CTQ7CommonUiNotifications::Enqueue(TKind kind, tq7Api::ITQ7CommonUiConfirmationListener* requester,
                                        const tq7Api::IString* text, int32 code, int32 flag) {
  Node* node = new (std::nothrow) Node();
  tq7ApiImpl::TStringImpl* copy = nullptr;
  if (node && text) {
    copy = new (std::nothrow) tq7ApiImpl::TStringImpl();
    if (copy) copy->Assign(*text);
  }
  // Both allocations are settled before the list is touched, so a failure leaves the queue as it
  // was and only sets the flag. Nothing leaks: the copy is null in both failing cases.
  if (!node || (text && !copy)) {
    delete node;
    m_allocationFailed = true;
    return;
  }
  node->kind = kind;
  node->requester = requester;
  node->text = copy;
  node->code = code;
  node->flag = flag;
  // A wake goes to the front because ProcessNotifications looks for it at the head; other kinds
  // join the end. With A on screen and B added, the list runs wake, A, B: the wake is removed, A
  // is found already shown, and B waits.
  if (kind == eWake) {
    node->next = m_sentinel.next;
    node->previous = &m_sentinel;
  } else {
    node->next = &m_sentinel;
    node->previous = m_sentinel.previous;
  }
  node->next->previous = node;
  node->previous->next = node;
  ++m_length;
  // Wake nodes are excluded here, or Enqueue and WakeAndProcess would call each other without end.
  if (kind != eWake && m_displayReady) WakeAndProcess();
}

void CTQ7CommonUiNotifications::WakeAndProcess() {
  // Enqueue returns nothing, so an unchanged length is how a failed allocation is noticed. The 1
  // passed below is a filler, since a run that finds a wake node does not read the answer.
  const int32 before = m_length;
  Enqueue(eWake, nullptr, nullptr, 0, 0);
  // (Without its wake node the run would count as an answer.)
  if (m_length == before) return;
  ProcessNotifications(1);
}

// Passing false holds back later notifications but does not withdraw a dialog already shown. An
// answer to a shown question sets the flag to true again.
void CTQ7CommonUiNotifications::SetDisplayReady(bool ready) {
  m_displayReady = ready;
  if (ready) WakeAndProcess();
}

void CTQ7CommonUiNotifications::DisplayMessage(int32_t code, const tq7Api::IString* text) {
  Enqueue(eMessage, nullptr, text, code, 0);
}
void CTQ7CommonUiNotifications::RequestConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* requester) {
  Enqueue(eHostQuestion, requester, nullptr, 0, 0);
}
void CTQ7CommonUiNotifications::RequestTextConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* requester,
                                                        const tq7Api::IString* text) {
  Enqueue(eHostTextQuestion, requester, text, 0, 0);
}
// Differs from RequestTextConfirmation in who asks: this text goes to the dialog presenter, the
// other to the host.
void CTQ7CommonUiNotifications::OnYesNoConfirmation(tq7Api::ITQ7CommonUiConfirmationListener* requester,
                                                    const tq7Api::IString* text) {
  Enqueue(eTextQuestion, requester, text, 0, 0);
}
void CTQ7CommonUiNotifications::ShowActionMessage() { Enqueue(eActionMessage, nullptr, nullptr, 0, 0); }
void CTQ7CommonUiNotifications::AskCodedQuestion(int32_t code, tq7Api::ITQ7CommonUiConfirmationListener* requester) {
  Enqueue(eCodedQuestion, requester, nullptr, code, 0);
}
void CTQ7CommonUiNotifications::AskStandardQuestion(tq7Api::ITQ7CommonUiConfirmationListener* requester) {
  Enqueue(eStandardQuestion, requester, nullptr, 0, 0);
}
void CTQ7CommonUiNotifications::ShowTermsAndConditions(tq7Api::ITQ7CommonUiConfirmationListener* requester) {
  Enqueue(eTermsAndConditions, requester, nullptr, 0, 0);
}
void CTQ7CommonUiNotifications::ShowLocationAccess(tq7Api::ITQ7CommonUiConfirmationListener* requester) {
  Enqueue(eLocationAccess, requester, nullptr, 0, 0);
}
void CTQ7CommonUiNotifications::ShowLocationServices(int32 flag, tq7Api::ITQ7CommonUiConfirmationListener* requester) {
  Enqueue(eLocationServices, requester, nullptr, 0, flag);
}

// The presenter gets this object as the answer's listener, not the requester, so that the queue
// can move on before the answer is passed along.
bool CTQ7CommonUiNotifications::Show(mvc::TDialog& dialog) {
  mvc::IDialogPresenter* presenter = mvc::GetDialogPresenter();
  if (!presenter) return false;
  presenter->ShowDialog(dialog, this);
  return true;
}

tq7PWString CTQ7CommonUiNotifications::TermsText() {
  // The paragraphs are joined before filling, so the three arguments are used up in order across
  // the whole text and not per paragraph.
  const std::u16string format = Text(842) + u"<br /><br />" + Text(843) + u"<br /><br />" + Text(844);
  const CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  const tq7Api::IString& maker = util->GetManufacturer();
  // Upper-casing comes before escaping; the other way round it would also change the letters of
  // the HTML entities.
  tq7PWString upper(maker.GetBuffer() ? maker.GetBuffer() : u"");
  upper.MakeUpper();
  // (The maker's name is the host's text: it is escaped before it goes into
  // the page.)
  std::u16string text = Fill(format, {Text(715), u"TARSEL", EscapeHtml(Units(upper))});
  Link(text, u"Terms of Use", "/terms-for-online-sales/");
  Link(text, u"Privacy Policy", "/privacy-policy/");
  return Wide(text);
}

// Serves two purposes, told apart by the head of the queue. A wake node there means "show the next
// one" and the answer is ignored; without it the call is the answer to the question on screen.
void CTQ7CommonUiNotifications::ProcessNotifications(int answer) {
  bool processing = false;
  if (Node* head = Head()) {
    if (head->kind == eWake) {
      Remove(head);
      processing = true;
    }
  }
  Node* head = Head();
  if (!head) return;
  if (!processing) {
    // An answer belongs to the question on screen: one for a notification
    // not shown yet would reach a question never asked.
    if (!head->shown) {
      TQ7_LOG(TQ7_LOG_WARNING, "CTQ7CommonUiNotifications: answer %d with no question shown - ignored", answer);
      return;
    }
    // Messages expect no answer. One can still arrive from inside the call that shows them, and
    // the node must then survive, because the code further down removes it after that call
    // returns.
    if (head->kind == eMessage || head->kind == eActionMessage) {
      TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNotifications: answer %d to a message - ignored", answer);
      return;
    }
    // The node is unlinked before its requester is called, as the requester may queue a new
    // question from inside OnConfirmation. With the old node still at the head, that new question
    // would find a shown notification and stop.
    tq7Api::ITQ7CommonUiConfirmationListener* requester = head->requester;
    Remove(head);
    if (requester) requester->OnConfirmation(answer);
    m_displayReady = true;
    // If the requester has already brought up a new question, the later wake finds it shown and
    // does nothing.
    if (Head()) StartTimer(0, 500);
    return;
  }
  // The head is still waiting for its answer, so what is queued behind it has to wait.
  if (head->shown) return;
  // Set before anything is shown, so that an answer given from inside the show call is accepted
  // and a nested wake does not show the same node twice. Such an answer frees the node, so the
  // question cases do not use head after asking.
  head->shown = true;
  mvc::TDialog dialog;
  bool asked = true;  // false: no one could ask; the requester hears no (0)
  switch (head->kind) {
    // A message leaves the queue as soon as the host has it, and the next notification follows
    // without the half-second pause. Without a host it is dropped.
    case eMessage: {
      if (m_host) m_host->DisplayMessage(head->code, head->text);
      Remove(head);
      if (Head() && m_displayReady) WakeAndProcess();
      return;
    }
    // The host answers to this object, which forwards the result to the requester kept in the
    // node.
    case eHostQuestion:
      if (m_host)
        m_host->RequestConfirmation(this);
      else
        asked = false;
      break;
    case eHostTextQuestion:
      if (m_host)
        m_host->RequestTextConfirmation(this, head->text);
      else
        asked = false;
      break;
    case eTextQuestion:
      dialog.kind = mvc::TDialog::eYesNo;
      if (head->text && head->text->GetBuffer()) dialog.message = head->text->GetBuffer();
      asked = Show(dialog);
      break;
    case eCodedQuestion: {
      dialog.kind = mvc::TDialog::eYesNo;
      // Code 0 picks text 664, 1 picks 803 and 2 picks 28. With another code the question is still
      // put, but with an empty message.
      const int32 ids[] = {664, 803, 28};
      if (head->code >= 0 && head->code <= 2) dialog.message = GetLocalizedString(ids[head->code]);
      dialog.buttons[0] = GetLocalizedString(2);
      dialog.buttons[1] = GetLocalizedString(3);
      asked = Show(dialog);
      break;
    }
    case eStandardQuestion:
      dialog.kind = mvc::TDialog::eYesNo;
      dialog.title = GetLocalizedString(179);
      dialog.message = GetLocalizedString(180);
      dialog.buttons[0] = GetLocalizedString(181);
      dialog.buttons[1] = GetLocalizedString(182);
      asked = Show(dialog);
      break;
    // Has no requester, so it is removed without waiting and a missing presenter needs no
    // substitute answer.
    case eActionMessage: {
      dialog.kind = mvc::TDialog::eYesNo;
      dialog.message = GetLocalizedString(577);
      // (The store screen it opens belongs to the screens still to come.)
      Show(dialog);
      Remove(head);
      if (Head() && m_displayReady) WakeAndProcess();
      return;
    }
    case eLocationServices:
      dialog.kind = mvc::TDialog::eLocationServices;
      dialog.flag = head->flag;
      asked = Show(dialog);
      break;
    case eTermsAndConditions:
      dialog.kind = mvc::TDialog::eYesNo;
      dialog.title = GetLocalizedString(459);
      dialog.message = TermsText();
      dialog.checkBoxText = Wide(Fill(Text(845), {Text(715)}));
      dialog.buttons[0] = GetLocalizedString(181);
      dialog.buttons[1] = GetLocalizedString(182);
      dialog.checkBoxShown = true;
      // The callbacks hold a bare pointer to this object, which must therefore outlive the dialog.
      // The check box here stands for location access, separate from accepting the terms.
      dialog.accept = [this] { acceptedTermsAndConditions(); };
      dialog.decline = [this] { declinedTermsAndConditions(); };
      dialog.checked = [this] { locationAccessCallbackChecked(); };
      dialog.unchecked = [this] { locationAccessCallbackUnchecked(); };
      asked = Show(dialog);
      break;
    case eLocationAccess:
      dialog.kind = mvc::TDialog::eYesNo;
      dialog.title = Wide(Fill(Text(848), {Text(715)}));
      dialog.message = GetLocalizedString(783);
      dialog.checkBoxText = GetLocalizedString(574);
      dialog.buttons[0] = GetLocalizedString(181);
      dialog.buttons[1] = GetLocalizedString(182);
      dialog.checkBoxShown = true;
      dialog.accept = [this] { acceptedLocationAccess(); };
      dialog.decline = [this] { declinedLocationAccess(); };
      // In this dialog the buttons decide location access and the check box sets the
      // don't-show-again setting.
      dialog.checked = [this] { dontshowagainCallbackChecked(); };
      dialog.unchecked = [this] { dontshowagainCallbackUnchecked(); };
      asked = Show(dialog);
      break;
    default:
      TQ7_LOG(TQ7_LOG_ERROR, "CTQ7CommonUiNotifications: notification of kind %d cannot be shown", int(head->kind));
      return;
  }
  // A question no one can put would hold the queue for ever: it is answered
  // no at once.
  if (!asked) ProcessNotifications(0);
}

// One timer serves two jobs, and starting it replaces a pending run. Mode 0 resumes the queue, 1
// answers the network question, 2 answers it and then resumes the queue, and -1 means nothing is
// pending.
void CTQ7CommonUiNotifications::StartTimer(int32 mode, uint32 ms) {
  if (m_timer.IsActive()) m_timer.Stop();
  m_timerMode = mode;
  m_timer.Start(ms, 0, 1);
}

void CTQ7CommonUiNotifications::OnNetworkConnectionNeeded(tq7Api::ITQ7CommonUiConfirmationListener* requester) {
  // A requester still waiting is answered no rather than forgotten.
  tq7Api::ITQ7CommonUiConfirmationListener* waiting = m_networkListener;
  // The network question takes over the timer, so a queue resume it displaces is remembered as
  // mode 2. A 500 ms resume in progress thus becomes a 1 ms network answer followed by a fresh 500
  // ms wait.
  const bool resumePending = m_timerMode == 0 || m_timerMode == 2;
  // Stored before the old requester is called, so that if it asks again from inside its answer,
  // the new one is found waiting. A requester that repeats its own question gets a single answer.
  m_networkListener = requester;
  if (waiting && waiting != requester) waiting->OnConfirmation(0);
  StartTimer(resumePending ? 2 : 1, 1);
}

void CTQ7CommonUiNotifications::OnTimer() {
  const int32 mode = m_timerMode;
  // Cleared before any callback runs. A value other than -1 afterwards shows that the callback
  // started the timer itself, and that run is then left alone.
  m_timerMode = -1;
  m_timer.Stop();
  if (mode == 0) {
    if (Head() && m_displayReady) WakeAndProcess();
    return;
  }
  if (mode == 1 || mode == 2) {
    tq7Api::ITQ7CommonUiConfirmationListener* requester = m_networkListener;
    // Cleared before the call, so the requester can ask again from inside OnConfirmation without
    // being taken for one still waiting.
    m_networkListener = nullptr;
    const tq7CommonUi::CTQ7CommonUiNetworkProvider* provider =
        CNavInstructionsRenderer::HasInstance() ? CNavInstructionsRenderer::GetInstance()->GetNetworkProvider() : nullptr;
    // No renderer or no provider counts as not connected.
    const bool connected = provider && provider->IsConnected();
    if (requester) requester->OnConfirmation(connected ? 1 : 0);
    // (The queue's resume that the network question displaced.)
    if (mode == 2 && m_timerMode == -1 && Head()) StartTimer(0, 500);
  }
}

namespace {
// Shared by all instances, and null until a screen is set.
CTQ7CommonUiNotifications::MultipleLandmarksScreen g_multipleLandmarks = nullptr;
}

void CTQ7CommonUiNotifications::SetMultipleLandmarksScreen(MultipleLandmarksScreen screen) {
  g_multipleLandmarks = screen;
}

void CTQ7CommonUiNotifications::ShowMultipleLandmarks(tq7Api::IList<tq7Api::ILandmark>* landmarks) {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::ShowMultipleLandmarks(%d)", landmarks ? landmarks->Count() : 0);
  if (g_multipleLandmarks) g_multipleLandmarks(landmarks);
}

void CTQ7CommonUiNotifications::OnItemDownloadStarted(tq7Api::IExtrasItem* item) {
  // The pointers are cut to 32 bits to fit the format, so a 64-bit build logs only their lower
  // half.
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] CTQ7CommonUiNotifications::OnItemDownloadStarted(0x%08X): 0x%08X",
          unsigned(uintptr_t(this)), unsigned(uintptr_t(m_host)));
  if (m_host) m_host->OnItemDownloadStarted(item);
}
void CTQ7CommonUiNotifications::OnItemDownloadCompleted(tq7Api::IExtrasItem* item, int32_t result) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] CTQ7CommonUiNotifications::OnItemDownloadCompleted(0x%08X): 0x%08X",
          unsigned(uintptr_t(this)), unsigned(uintptr_t(m_host)));
  if (m_host) m_host->OnItemDownloadCompleted(item, result);
}
void CTQ7CommonUiNotifications::OnItemStatusChanged(tq7Api::IExtrasItem* item) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] CTQ7CommonUiNotifications::OnItemStatusChanged(0x%08X): 0x%08X",
          unsigned(uintptr_t(this)), unsigned(uintptr_t(m_host)));
  if (m_host) m_host->OnItemStatusChanged(item);
}
void CTQ7CommonUiNotifications::OnDownloadStatusChanged(int32_t status) {
  TQ7_LOG(TQ7_LOG_DEBUG, "[EXTRAS] CTQ7CommonUiNotifications::OnDownloadStatusChanged(0x%08X): 0x%08X",
          unsigned(uintptr_t(this)), unsigned(uintptr_t(m_host)));
  if (m_host) m_host->OnDownloadStatusChanged(status);
}

// ---------------------------------------------------------------------------
// Consent answers

void CTQ7CommonUiNotifications::ShowConsentMessage() {
  // Goes straight to the presenter without a queue node, so it can appear while a question is
  // still at the head. Without a presenter nothing is shown.
  mvc::TDialog dialog;
  dialog.kind = mvc::TDialog::eMessage;
  dialog.message = Wide(Fill(Text(847), {Text(715)}));
  Show(dialog);
}

void CTQ7CommonUiNotifications::acceptedTermsAndConditions() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::acceptedTermsAndConditions");
  CTQ7CommonUiSettings* s = Settings();
  if (!s) return;
  s->SetBool(kTermsAccepted, true);
  // Location access is written by the check box callbacks, so this sees the user's choice only if
  // they ran before the accept button's callback.
  if (!s->IsOn(kLocationAccess)) ShowConsentMessage();
}

void CTQ7CommonUiNotifications::declinedTermsAndConditions() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::declinedTermsAndConditions");
  CTQ7CommonUiSettings* s = Settings();
  if (!s) return;
  // The settings are written before ExitApplication, because the host may end the process there.
  s->SetBool(kTermsAccepted, false);
  s->SetBool(kSetDefaultLocationAccess, true);
  s->SetBool(kLocationAccess, false);
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::declinedTermsAndConditions - Abandon ship!");
  ExitApplication();
}

void CTQ7CommonUiNotifications::locationAccessCallbackChecked() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::locationAccessCallbackChecked");
  acceptedLocationAccess();
}

void CTQ7CommonUiNotifications::locationAccessCallbackUnchecked() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::locationAccessCallbackUnchecked");
  declinedLocationAccess();
}

void CTQ7CommonUiNotifications::acceptedLocationAccess() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::acceptedLocationAccess");
  CTQ7CommonUiSettings* s = Settings();
  // Location access is changed only when a scene manager exists as well; the terms setting needs
  // just the settings object.
  if (!s || !HasScene()) return;
  s->SetBool(kLocationAccess, true);
}

// Reached from the location dialog's decline button and from clearing the check box in the terms
// dialog.
void CTQ7CommonUiNotifications::declinedLocationAccess() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::declinedLocationAccess");
  CTQ7CommonUiSettings* s = Settings();
  if (!s || !HasScene()) return;
  s->SetBool(kLocationAccess, false);
  const bool dontShowAgain = s->IsOn(kDontShowAgain);
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::declinedLocationAccess - dontshowAgain %d", dontShowAgain ? 1 : 0);
  if (dontShowAgain) {
    TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::declinedLocationAccess - dontshowAgain!!!");
    ShowConsentMessage();
  }
}

// Stored when the box changes, not when a button is pressed, so declinedLocationAccess can already
// read the new value.
void CTQ7CommonUiNotifications::dontshowagainCallbackChecked() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::dontshowagainCallbackChecked");
  if (CTQ7CommonUiSettings* s = Settings()) s->SetBool(kDontShowAgain, true);
}

void CTQ7CommonUiNotifications::dontshowagainCallbackUnchecked() {
  TQ7_LOG(TQ7_LOG_DEBUG, "CTQ7CommonUiNotifications::dontshowagainCallbackUnchecked");
  if (CTQ7CommonUiSettings* s = Settings()) s->SetBool(kDontShowAgain, false);
}
