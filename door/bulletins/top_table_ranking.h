#pragma once
// The bulletins' ranking taken from the call's top table (TopNames and TopCounts, in the order
// BuildTopTable gives them). The caller rebuilds the table first, so the oneliners written
// during the call count.

#include "door/bulletins/ranking.h"
#include "door/call/door_call.h"

class TopTableRanking : public RankingSource {
 public:
  // The call must outlive the ranking and keep its table unchanged while it is walked.
  explicit TopTableRanking(const DoorCall& call) : m_Call(call) {}
  // Every entry of the table in order; the entries past the ranked users are empty (no name,
  // count 0), which the bulletins list nowhere.
  void ForEachEntry(const RankingVisitor& visit) override;

 private:
  const DoorCall& m_Call;
};
