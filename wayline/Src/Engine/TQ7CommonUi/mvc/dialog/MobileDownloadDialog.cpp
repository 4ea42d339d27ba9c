// The question before downloads over the mobile network, asked by the list
// screens for the rows whose download waits for that consent.
#include "Engine/TQ7CommonUi/TQ7CommonUiShared.h"
#include "Engine/TQ7CommonUi/mvc/dialog/Dialogs.h"
#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"
#include "Platform/Logger.h"

namespace mvc {

namespace {

// Set by create() and cleared by the destructor, so a second question is refused until the first
// dialog is really destroyed, not merely closing.
DownloadOverMobileNetworkDialog* s_mobileDialog = nullptr;

tq7ApiImpl::TStringImpl Localized(int32 id) { return tq7ApiImpl::TStringImpl(GetLocalizedString(id).GetString()); }

}  // namespace

DownloadOverMobileNetworkDialog* DownloadOverMobileNetworkDialog::create() {
  if (s_mobileDialog) return nullptr;
  s_mobileDialog = new DownloadOverMobileNetworkDialog();
  return s_mobileDialog;
}

DownloadOverMobileNetworkDialog* DownloadOverMobileNetworkDialog::getInstance() { return s_mobileDialog; }

DownloadOverMobileNetworkDialog::DownloadOverMobileNetworkDialog() {
  setTitle(Localized(kTitle));
  setMessage(Localized(kMessage));
  // The order of adding fixes the indexes that didPushButton() gets: string 3 becomes button 0
  // (kNoButton) and string 2 button 1 (kYesButton).
  addButton(Localized(3));
  addButton(Localized(2));
}

DownloadOverMobileNetworkDialog::~DownloadOverMobileNetworkDialog() {
  if (s_mobileDialog == this) s_mobileDialog = nullptr;
}

void DownloadOverMobileNetworkDialog::forgetModel(const GenericModelImpl* model) {
  DownloadOverMobileNetworkDialog* d = s_mobileDialog;
  // Another model going away leaves the question as it is; the pointers are only compared, so the
  // model may already be half destroyed.
  if (!d || !model || d->m_model != model) return;
  d->m_model = nullptr;
  d->m_chapter = d->m_item = -1;
  d->m_targets.clear();
}

void DownloadOverMobileNetworkDialog::didPushButton(int32 index) {
  if (index == kYesButton && m_model) {
    // The row's kind is read when the answer comes, since it may have changed while the question
    // was open. With the initial chapter and item of -1 the model is not asked and the list below
    // is used.
    if (m_chapter >= 0 && m_item >= 0 && m_model->getItemTapKind(m_chapter, m_item) == kWaitsForConsent) {
      m_model->performOnlineItemAction(m_chapter, m_item, 1);
      closeView(true);
      return;
    }
    for (const auto& target : m_targets) m_model->performOnlineItemAction(target.first, target.second, 1);
  }
  closeView(true);
}

}  // namespace mvc
