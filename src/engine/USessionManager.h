// Saving sessions: whether a changed session should be saved, the "Save Session" dialog (its file
// name rules live here; the dialog itself belongs to the windows, which install it) and the batch
// file that may follow a save. The application owns one manager.
#pragma once

#include <functional>
#include <string>

class TTaskSession;
class TBatchFileCreator;

class TSessionManager {
 public:
  // What the save dialog is shown with and what it answers.
  struct TSaveRequest {
    std::string FileName;
    std::string FileFilter;
    std::string DefaultExt;
    std::string Description;  // "Save Session (" + title + ")"
  };
  struct TSaveAnswer {
    bool Accepted = false;
    bool MakeBatchFile = false;  // "Save && Make Batch File"
    std::string FileName;
  };
  using TConfirm = std::function<bool(const std::string& question)>;
  using TSaveDialog = std::function<TSaveAnswer(const TSaveRequest& request)>;

  explicit TSessionManager(TBatchFileCreator* batchFileCreator)
      : BatchFileCreator(batchFileCreator) {}

  // True when the session is not blank, changed, and the user answers Yes to
  // "Save changed session now?".
  bool AskToSave(TTaskSession& session);
  // Shows the save dialog, saves, and opens the batch file dialog when asked; true when the
  // session file exists afterwards.
  bool SaveAs(TTaskSession& session);

  // The save dialog's file name rules: a bare name goes into the documents folder's "Quillmoor"
  // folder with blanks made "_", a name without extension gets the default one; the file must
  // exist or be creatable. Returns false with the message to show.
  static bool CheckSessionFileName(std::string& fileName, const std::string& defaultExt,
                                   std::string& message);

  // Installed by the windows; without them nothing is asked and nothing is saved.
  static void SetConfirm(TConfirm confirm);
  static void SetSaveDialog(TSaveDialog dialog);

  TBatchFileCreator* BatchFileCreator;  // not owned
};
