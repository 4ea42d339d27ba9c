#include "Engine/TQ7CommonUi/mvc/list/ListServices.h"

#include "Engine/TQ7CommonUi/mvc/list/GenericModelImpl.h"

namespace mvc {

namespace {
ListScreenServices* g_services = nullptr;
DownloadOverMobileNetworkDialog* g_mobileDialog = nullptr;
}  // namespace

void SetListScreenServices(ListScreenServices* services) { g_services = services; }
ListScreenServices* GetListScreenServices() { return g_services; }

DownloadOverMobileNetworkDialog* DownloadOverMobileNetworkDialog::create() {
  if (!g_mobileDialog) g_mobileDialog = new DownloadOverMobileNetworkDialog();
  return g_mobileDialog;
}

DownloadOverMobileNetworkDialog* DownloadOverMobileNetworkDialog::getInstance() { return g_mobileDialog; }

DownloadOverMobileNetworkDialog::~DownloadOverMobileNetworkDialog() {
  if (g_mobileDialog == this) g_mobileDialog = nullptr;
}

void DownloadOverMobileNetworkDialog::display() {
  m_asking = true;
  if (g_services) g_services->showMobileDownloadQuestion();
}

void DownloadOverMobileNetworkDialog::answer(int32 value) {
  if (!m_asking) return;
  m_asking = false;
  if (value == 1 && m_model) m_model->performOnlineItemAction(m_chapter, m_item, 1);
  asyncDestroy();
}

void DownloadOverMobileNetworkDialog::closeView(bool) {
  m_asking = false;
  asyncDestroy();
}

void DownloadOverMobileNetworkDialog::destroy() { delete this; }

}  // namespace mvc
