// The execution controllers and the Qt side of the engine's display interfaces.
#include "ui/UExecuteControllers.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

#include "database/UDBFactoryStore.h"
#include "database/UDBLogon.h"
#include "database/UDBObjectFactory.h"
#include "engine/UBatchOutputer.h"
#include "engine/UConvertSession.h"
#include "engine/UConvertSessionExecutor.h"
#include "engine/UConvertSessionObjectFactory.h"
#include "engine/UOutputer.h"
#include "sessions/UConvertMiscOptions.h"
#include "ui/UQString.h"

void TQtProgressBar::SetMax(int max) { FBar->setMaximum(max); }
int TQtProgressBar::Max() const { return FBar->maximum(); }
void TQtProgressBar::SetPosition(int position) { FBar->setValue(position); }
int TQtProgressBar::Position() const { return FBar->value(); }
void TQtProgressBar::Repaint() { FBar->repaint(); }

void TQtLabel::SetText(const std::string& text) { FLabel->setText(Q(text)); }
std::string TQtLabel::Text() const { return FLabel->text().toStdString(); }
void TQtLabel::SetHint(const std::string& hint) { FLabel->setToolTip(Q(hint)); }
// The color goes into the palette's WindowText role, which a QLabel draws its text with; rgb is
// read as a 0xRRGGBB value.
void TQtLabel::SetTextColor(uint32_t rgb) {
  QPalette palette = FLabel->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
  FLabel->setPalette(palette);
}
void TQtLabel::Repaint() { FLabel->repaint(); }

// After each line the view scrolls to the bottom, so the newest output stays visible.
void TQtTextView::AppendLine(const std::string& line) {
  FEdit->appendPlainText(Q(line));
  FEdit->verticalScrollBar()->setValue(FEdit->verticalScrollBar()->maximum());
}
void TQtTextView::Clear() { FEdit->clear(); }

// The names must match the ones the conversion page gives its controls.
void TOutputUIPackage::Bind(QWidget* page) {
  Page = page;
  Convert = Require<QProgressBar>(page, "pbConvert");
  Message = Require<QLabel>(page, "lblMessage");
  Notify = Require<QLabel>(page, "lblNotify");
  Percent = Require<QLabel>(page, "lblPercent");
  Output = Require<QPlainTextEdit>(page, "memOutput");
}

void TProgressBatchOutputUIPackage::Bind(QWidget* page) {
  Page = page;
  Batch = Require<QProgressBar>(page, "pbBatch");
  Message = Require<QLabel>(page, "lblBatchMessage");
  Percent = Require<QLabel>(page, "lblBatchPercent");
  Notify = Require<QLabel>(page, "lblBatchNotify");
}

// The batch controls are looked up only when WithBatch is set, so single-item pages need not have
// them.
void TConvertExecuteUIPackage::Bind(QWidget* page) {
  Page = page;
  OutputPackage.Bind(page);
  ViewTarget = Require<QPushButton>(page, "btnView");
  if (WithBatch) BatchPackage.Bind(page);
}

// The executor comes from the session object factory when one is registered, otherwise it is a
// plain TConvertSessionExecutor. FOutputer is declared before FExecutor, so the outputer the
// executor reports to is destroyed after it.
TConvertSessionExecuteController::TConvertSessionExecuteController()
    : FOutputer(std::make_unique<TProgressConvertOutputer>()) {
  FExecutor = SessionObjectFactory() != nullptr ? SessionObjectFactory()->NewSessionExecutor()
                                                : std::make_unique<TConvertSessionExecutor>();
  FExecutor->SetOutputer(FOutputer.get());
}

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

TConvertSession& TConvertSessionExecuteController::Session() const { return *FSession; }

// The base class builds the view before the Qt wrappers are made over its controls. The wrappers
// are owned here and handed to the outputer as raw pointers, so they live exactly as long as the
// controller.
void TConvertSessionExecuteController::CreateView() {
  TDataConvertController::CreateView();
  TOutputUIPackage& ui = UI().OutputPackage;
  FBar = std::make_unique<TQtProgressBar>(ui.Convert);
  FMessage = std::make_unique<TQtLabel>(ui.Message);
  FPercent = std::make_unique<TQtLabel>(ui.Percent);
  FNotify = std::make_unique<TQtLabel>(ui.Notify);
  FText = std::make_unique<TQtTextView>(ui.Output);
  FOutputer->BindControls(FBar.get(), FMessage.get(), FText.get(), FPercent.get(), FNotify.get());
}

// A null factory is skipped, and a failed connection check of either one returns false before the
// session is touched. The log file name is set before the output is cleared and the first line is
// written.
bool TConvertSessionExecuteController::Execute() {
  for (TDBObjectFactory* factory : {SourceDBFactory(), TargetDBFactory()})
    if (factory != nullptr && !factory->GetDBLogon().CheckConnection()) return false;
  TConvertSession& session = Session();
  FExecutor->SetSession(&session);
  FOutputer->SetLogFileName(session.MiscOptions()->LogFile);
  FOutputer->Clear();
  FOutputer->Output("Converting...");
  return FExecutor->Execute();
}

// After the executor is told to stop, the application display name is changed to mark the stop.
void TConvertSessionExecuteController::Stop() {
  FExecutor->Stop();
  QApplication::setApplicationDisplayName("QuillmoorConvert Stop");
}

void TConvertSessionExecuteController::Output(const std::string& text) { FOutputer->Output(text); }

TNItemConvertSessionExecuteController::TNItemConvertSessionExecuteController() = default;
TNItemConvertSessionExecuteController::~TNItemConvertSessionExecuteController() = default;

// The batch outputer is created and attached to the executor before the base class wires the
// shared output controls. Its items word comes from the session object factory for "TableSet".
void TNItemConvertSessionExecuteController::CreateView() {
  FBatchOutputer = std::make_unique<TProgressBatchOutputer>();
  FExecutor->SetBatchOutputer(FBatchOutputer.get());
  TProgressBatchOutputUIPackage& ui = UI().BatchPackage;
  FBatchBar = std::make_unique<TQtProgressBar>(ui.Batch);
  FBatchMessage = std::make_unique<TQtLabel>(ui.Message);
  FBatchPercent = std::make_unique<TQtLabel>(ui.Percent);
  FBatchNotify = std::make_unique<TQtLabel>(ui.Notify);
  FBatchOutputer->BindControls(FBatchBar.get(), FBatchMessage.get(),
                               TConvertSessionObjectFactory::GetItemsWord("TableSet"),
                               FBatchPercent.get(), FBatchNotify.get());
  TConvertSessionExecuteController::CreateView();
}
