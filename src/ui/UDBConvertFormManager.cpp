// Child windows of the main window.
#include "ui/UDBConvertFormManager.h"

#include <QMdiSubWindow>

#include "ui/UMDIPager.h"
#include "ui/USqlForm.h"

// The form leaves the lambda as a raw pointer. The result casts the window's widget back to
// TSqlForm, which holds only if that widget is the form the lambda returned.
TSqlForm* TDBConvertFormManager::OpenSqlForm(TDBObjectFactory& factory,
                                             const std::string& caption) {
  QMdiSubWindow* window = FPager.OpenChild(
      [&factory] {
        auto form = std::make_unique<TSqlForm>();
        form->SetFactory(&factory);
        return form.release();
      },
      QString::fromStdString(caption));
  return window != nullptr ? static_cast<TSqlForm*>(window->widget()) : nullptr;
}
