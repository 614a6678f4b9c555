#pragma once
// The store's review flow, as the game calls it: make a client, request the flow, launch it.
// Both operations complete later; callers poll them once a frame.

#include <cstdint>
#include <memory>

namespace parklot {

enum class ReviewError { None = 0, ServiceUnavailable, NetworkError, InternalError, InvalidRequest };

// What a successful request hands to the launch.
struct ReviewInfo {
  std::uint64_t id = 0;
};

class ReviewOperation {
 public:
  virtual ~ReviewOperation() = default;
  virtual bool isDone() const = 0;
  // Meaningful once done.
  virtual ReviewError error() const = 0;
};

class ReviewRequestOperation : public ReviewOperation {
 public:
  // Meaningful once done without an error.
  virtual ReviewInfo result() const = 0;
};

class ReviewClient {
 public:
  virtual ~ReviewClient() = default;
  virtual std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() = 0;
  virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;
};

class ReviewService {
 public:
  virtual ~ReviewService() = default;
  virtual std::shared_ptr<ReviewClient> MakeClient() = 0;
};

}  // namespace parklot
