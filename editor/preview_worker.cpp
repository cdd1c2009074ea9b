#include "editor/preview_worker.h"

#include <chrono>
#include <utility>

#include "files/xz_size.h"

namespace kvl {

PreviewWorker::PreviewWorker(ImageDone imageDone, SizeDone sizeDone)
    : imageDone_(std::move(imageDone)),
      sizeDone_(std::move(sizeDone)),
      thread_([this] { run(); }) {}

PreviewWorker::~PreviewWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        waiting_.reset();
    }
    wake_.notify_one();
    thread_.join();
}

void PreviewWorker::submit(PreviewRequest request) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        waiting_ = std::move(request);
    }
    wake_.notify_one();
}

void PreviewWorker::run() {
    for (;;) {
        PreviewRequest request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || waiting_.has_value(); });
            if (stopping_) return;
            request = std::move(*waiting_);
            waiting_.reset();
        }
        const auto start = std::chrono::steady_clock::now();
        cache_.generate(request.texture);
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        imageDone_({request.id, request.revision, request.fullStack,
                    std::move(request.texture.image), took.count()});

        if (request.libraryBytes.empty()) continue;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_ || waiting_) continue;  // a newer request will measure the library
        }
        sizeDone_({request.id, request.libraryBytes.size(), lzmaRawSize(request.libraryBytes)});
    }
}

}  // namespace kvl
