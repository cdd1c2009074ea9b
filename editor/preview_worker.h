#pragma once
// The texture editor's previews, made on a thread of their own so that the window never waits
// for them. Requests are taken newest first: one that arrives while another waits replaces it,
// so however fast the changes come, the thread only ever works on the latest and the one in
// progress. The results come back through callbacks on the worker's thread; the window passes
// them on to its own thread and the editor model, which drops any that arrive late.
//
// The thread keeps a layer cache of the stacks it made, so that a change to one layer costs the
// layers from it up, and a stack cut short or with layers left out goes on from what it shares
// with the stacks before.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "editor/texture_editor.h"
#include "engine/layer_cache.h"

namespace kvl {

class PreviewWorker {
  public:
    using ImageDone = std::function<void(PreviewResult)>;
    using SizeDone = std::function<void(LibrarySizeResult)>;

    // `imageDone` gets every generated image, `sizeDone` the compressed size of the library
    // bytes of a request that no newer request overtook while its image was made.
    PreviewWorker(ImageDone imageDone, SizeDone sizeDone);
    // Waits for the request in progress; requests still waiting are dropped.
    ~PreviewWorker();
    PreviewWorker(const PreviewWorker&) = delete;
    PreviewWorker& operator=(const PreviewWorker&) = delete;

    void submit(PreviewRequest request);

  private:
    void run();

    ImageDone imageDone_;
    SizeDone sizeDone_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::optional<PreviewRequest> waiting_;
    bool stopping_ = false;
    LayerCache cache_;    // the thread's own
    std::thread thread_;  // last: it starts once everything it uses exists
};

}  // namespace kvl
