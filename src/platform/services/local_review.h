#pragma once
// The local stand-in for the store's review flow: requests and launches complete a few
// frames after they were made. Nothing is shown; every call is remembered for tests, which
// can also make requests fail with an error code.

#include "platform/services/review.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace parklot {

struct Time;

class LocalReviewService final : public ReviewService {
 public:
  static constexpr int kFramesToComplete = 3;

  struct Request {
    std::uint64_t client;
  };
  struct Launch {
    std::uint64_t client;
    ReviewInfo info;
  };

  // Counts frames on the host's time.
  explicit LocalReviewService(const Time& time) : time_(time) {}

  std::shared_ptr<ReviewClient> MakeClient() override;

  // Requests made from now on complete with this error (None: they succeed).
  void FailRequestsWith(ReviewError error) { request_error_ = error; }

  int clientsMade() const { return static_cast<int>(next_client_ - 1); }
  const std::vector<Request>& requests() const { return requests_; }
  const std::vector<Launch>& launches() const { return launches_; }

 private:
  friend class LocalReviewClient;

  const Time& time_;
  ReviewError request_error_ = ReviewError::None;
  std::uint64_t next_client_ = 1;
  std::uint64_t next_info_ = 1;
  std::vector<Request> requests_;
  std::vector<Launch> launches_;
};

class LocalReviewClient final : public ReviewClient {
 public:
  LocalReviewClient(LocalReviewService& service, std::uint64_t id) : service_(service), id_(id) {}

  std::shared_ptr<ReviewRequestOperation> RequestReviewFlow() override;
  std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override;

  std::uint64_t id() const { return id_; }

 private:
  LocalReviewService& service_;
  std::uint64_t id_;
};

}  // namespace parklot
