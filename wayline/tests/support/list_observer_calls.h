// The observer of one of the engine's lists: its calls in order, "+" for an
// element added and "-" for one about to be removed, each followed by the
// element's text (the test's describe; "1" unless it gives one) or by
// "null" when the list tells of several elements at once.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wayline_test {

template <class List, class Element>
class ListObserverCalls : public List::IListImplObserver {
 public:
  using Describe = std::function<std::string(const Element&)>;
  explicit ListObserverCalls(Describe d = [](const Element&) { return std::string("1"); }) : describe(std::move(d)) {}
  void OnItemAdded(Element* e) override { calls.push_back("+" + (e ? describe(*e) : std::string("null"))); }
  void OnItemRemoved(Element* e) override { calls.push_back("-" + (e ? describe(*e) : std::string("null"))); }
  // The calls joined by single spaces.
  std::string Calls() const {
    std::string out;
    for (const std::string& c : calls) out += (out.empty() ? "" : " ") + c;
    return out;
  }
  Describe describe;
  std::vector<std::string> calls;
};

}  // namespace wayline_test
