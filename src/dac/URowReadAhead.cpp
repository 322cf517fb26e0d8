// The read-ahead thread and its bounded queue of row blocks.
#include "dac/URowReadAhead.h"

#include <chrono>

#include "dac/UDacConnection.h"
#include "platform/UStopRequest.h"

TRowReadAhead::TRowReadAhead(TDacCursor& cursor, TReadAheadLimits limits)
    : FCursor(cursor), FLimits(limits) {
  if (FLimits.BlockRows == 0) FLimits.BlockRows = 1;
  if (FLimits.BlocksAhead == 0) FLimits.BlocksAhead = 1;
  for (size_t i = 0; i < FLimits.BlocksAhead; ++i) FFree.push_back(std::make_unique<TRowBlock>());
  FThread = std::thread([this] { Run(); });
}

TRowReadAhead::~TRowReadAhead() { Stop(); }

void TRowReadAhead::Stop() {
  FStopping = true;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FChanged.notify_all();
  }
  if (FThread.joinable()) FThread.join();
}

void TRowReadAhead::Fill(TRowBlock& block) {
  block.Count = 0;
  block.Error = nullptr;
  block.End = false;
  block.Bytes = 0;
  size_t& bytes = block.Bytes;
  while (block.Count < FLimits.BlockRows && bytes < FLimits.BlockBytes && !FStopping) {
    // A stopped run reads no further: the rows fetched so far are the last it hands out.
    if (TStopRequest::Requested()) {
      block.End = true;
      return;
    }
    if (block.Rows.size() <= block.Count) block.Rows.emplace_back();
    TDacRow& row = block.Rows[block.Count];
    try {
      if (!FCursor.Fetch(row)) {
        block.End = true;
        return;
      }
    } catch (...) {
      block.Error = std::current_exception();
      block.End = true;
      return;
    }
    bytes += row.Bytes();
    ++block.Count;
  }
}

void TRowReadAhead::Run() {
  for (;;) {
    std::unique_ptr<TRowBlock> block;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FChanged.wait(lock, [this] {
        return FStopping ||
               (!FFree.empty() && (FReady.empty() || FReadyBytes < FLimits.BytesAhead));
      });
      if (FStopping) break;
      block = std::move(FFree.back());
      FFree.pop_back();
    }
    Fill(*block);
    bool last = block->End;
    {
      std::lock_guard<std::mutex> guard(FLock);
      FReadyBytes += block->Bytes;
      FReady.push_back(std::move(block));
      if (last) FFinished = true;
      FChanged.notify_all();
    }
    if (last) return;
  }
  std::lock_guard<std::mutex> guard(FLock);
  FFinished = true;
  FChanged.notify_all();
}

TRowBlock& TRowReadAhead::Next() {
  std::unique_lock<std::mutex> lock(FLock);
  if (FCurrent) {
    for (size_t i = 0; i < FCurrent->Rows.size(); ++i)
      FCurrent->Rows[i].ReleaseAbove(FLimits.KeepRowBytes);
    FFree.push_back(std::move(FCurrent));
    FChanged.notify_all();
  }
  // A fetch the driver holds up must not hide a stop request: the wait looks at it now and then.
  while (!FChanged.wait_for(lock, std::chrono::milliseconds(100),
                            [this] { return !FReady.empty() || FFinished; })) {
    if (TStopRequest::Requested()) break;
  }
  if (FReady.empty()) {
    // Stopped, or asked again after the end: nothing more comes.
    FCurrent = std::make_unique<TRowBlock>();
    FCurrent->End = true;
  } else {
    FCurrent = std::move(FReady.front());
    FReady.pop_front();
    FReadyBytes -= FCurrent->Bytes;
    FChanged.notify_all();  // the thread may wait for the bytes ahead to drop
  }
  return *FCurrent;
}
