// Reading a result ahead: a thread of its own fetches the rows of a cursor into blocks while the
// caller works on the rows fetched before, so that reading the source and writing the target
// overlap. Few blocks wait at any time, and a block ends at a number of rows or of bytes,
// whichever comes first: memory stays bounded however long the result and however large its
// values. The cursor belongs to the thread from the start until the reading ends or is stopped.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dac/UDacRow.h"

class TDacCursor;

struct TRowBlock {
  std::vector<TDacRow> Rows;  // the first Count are in use
  size_t Count = 0;
  // The fetch after the block's rows failed with this; nothing follows it.
  std::exception_ptr Error;
  bool End = false;  // nothing follows these rows
  size_t Bytes = 0;  // the bytes of the rows in use
};

struct TReadAheadLimits {
  size_t BlockRows = 256;
  size_t BlockBytes = 256 * 1024;
  size_t BlocksAhead = 16;
  // The blocks waiting hold at most about this many bytes (one block always may wait): blocks of
  // one large row each would otherwise pile up to BlocksAhead such rows.
  size_t BytesAhead = 4 * 1024 * 1024;
  // A row that held more than this gives its memory back before it is used again.
  size_t KeepRowBytes = 64 * 1024;
};

class TRowReadAhead {
 public:
  // Starts reading at once.
  explicit TRowReadAhead(TDacCursor& cursor, TReadAheadLimits limits = {});
  ~TRowReadAhead();
  TRowReadAhead(const TRowReadAhead&) = delete;
  TRowReadAhead& operator=(const TRowReadAhead&) = delete;

  // Waits for the next block; the block handed out before goes back to the thread for reuse (its
  // rows must no longer be used). After a block with End an empty block with End follows. A
  // stop request of the run ends the rows early: the wait gives up with an End block.
  TRowBlock& Next();
  // Ends the reading and waits for the thread to end; the cursor is the caller's again. Never
  // raises.
  void Stop();

 private:
  void Run();
  // Fetches into the block until it is full or the result ends or fails.
  void Fill(TRowBlock& block);

  TDacCursor& FCursor;
  TReadAheadLimits FLimits;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<std::unique_ptr<TRowBlock>> FReady;  // fetched, in order
  size_t FReadyBytes = 0;                         // the bytes of the blocks in FReady
  std::vector<std::unique_ptr<TRowBlock>> FFree;  // for the thread to fill
  std::unique_ptr<TRowBlock> FCurrent;            // handed out
  std::atomic<bool> FStopping{false};
  bool FFinished = false;  // the thread has queued its last block or was stopped
  std::thread FThread;
};
