/*
 * Answers review requests locally: each call is recorded in the service and returned as an
 * operation that is done a fixed number of frames later. No callback is involved, so the caller
 * has to poll isDone.
 */
#include "platform/services/local_review.h"

#include "platform/time.h"

namespace parklot {
namespace {

class FrameOperation : public ReviewRequestOperation {
 public:
  // The outcome is fixed here and readable at once; only isDone waits for the frame count.
  FrameOperation(const Time& time, ReviewError error, ReviewInfo info)
      : time_(time), done_at_(time.frameCount + LocalReviewService::kFramesToComplete), error_(error), info_(info) {}

  bool isDone() const override { return time_.frameCount >= done_at_; }
  ReviewError error() const override { return error_; }
  ReviewInfo result() const override { return info_; }

 private:
  // A reference, so isDone sees later frames; the Time object must outlive the operation.
  const Time& time_;
  std::int64_t done_at_;
  ReviewError error_;
  ReviewInfo info_;
};

}  // namespace

std::shared_ptr<ReviewClient> LocalReviewService::MakeClient() {
  return std::make_shared<LocalReviewClient>(*this, next_client_++);
}

std::shared_ptr<ReviewRequestOperation> LocalReviewClient::RequestReviewFlow() {
  service_.requests_.push_back({id_});
  const ReviewError error = service_.request_error_;
  // A failed request gets 0 and uses up no number.
  const ReviewInfo info{error == ReviewError::None ? service_.next_info_++ : 0};
  return std::make_shared<FrameOperation>(service_.time_, error, info);
}

std::shared_ptr<ReviewOperation> LocalReviewClient::LaunchReviewFlow(const ReviewInfo& info) {
  service_.launches_.push_back({id_, info});
  // A launch reports no error even when request_error_ is set, and hands back the info it was
  // given.
  return std::make_shared<FrameOperation>(service_.time_, ReviewError::None, info);
}

}  // namespace parklot
