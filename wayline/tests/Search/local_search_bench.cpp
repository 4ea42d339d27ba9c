// The online local search of 40 records from the loopback server (start to
// the listener's notification; the 250 ms poll run on a clock the benchmark
// moves on) against what a caller would write instead: a plain libcurl GET
// of the same URL and a split of its reply into lines and fields. The ratio
// shows what the search adds (the worker thread, the poll, the landmarks).
// The benchmark's thread stands for the engine thread, which sleeps between
// the timer's polls: it sleeps until the worker has been through the
// search's completion step (a post after it), then moves the clock on by
// the poll's 250 ms and polls, as the curl side sleeps in its transfer until
// the reply has arrived. It used to poll over and over and yield between two
// polls (before that, sleep 50 us): on the two cores it shares with the
// worker and the loopback server, the spinning thread took a core the other
// two were waiting for (a run in ten took over a millisecond a search on a
// loaded machine). The loopback server takes most of the samples of both
// sides.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Engine/ZembraSearch/ZembraLocalSearch.h"
#include "Platform/TQ7Platform.h"
#include "dataset_listener.h"
#include "fake_clock.h"
#include "online_server.h"
#include "signalled_local_search.h"

namespace {

using wayline_test::OnlineServer;

std::string Records() {
  std::string body;
  for (int i = 0; i < 40; ++i)
    body += "lat\t52." + std::to_string(370000 + i) + "\nlng\t4." + std::to_string(890000 + i) + "\ntitle\tPlace " +
            std::to_string(i) + "\nstreet_address\tDamrak " + std::to_string(i) + "\ncity\tAmsterdam\n\n";
  return body;
}

OnlineServer& Server() {
  static OnlineServer* server = [] {
    curl_global_init(CURL_GLOBAL_ALL);
    OnlineServer* s = new OnlineServer();
    s->Script("/zls/get.php", "[" + OnlineServer::Reply(200, Records()) + "]");
    return s;
  }();
  return *server;
}

void BM_LocalSearchOf40Records(benchmark::State& state) {
  tq7Platform::Init(0);
  OnlineServer& server = Server();
  wayline_test::FakeClock::Install();
  const std::string host = "127.0.0.1:" + std::to_string(server.Port());
  // The search, with a post after its transfer's completion step.
  wayline_test::SignalledLocalSearch search;
  search.SetEndpoint(host.c_str());
  search.SetLanguage("eng");
  int found = 0;
  for (auto _ : state) {
    wayline_test::DatasetsHeard l;
    if (search.SearchByName(u"cafe", &l) != 0) return state.SkipWithError("not started");
    search.ended.Wait(0);
    // The transfer has ended: the next poll parses the reply and tells.
    wayline_test::FakeClock::Advance(CZembraLocalSearch::kPollMs);
    tq7Platform::GetTimerService()->OnTimer();
    if (!l.told) return state.SkipWithError("the poll after the transfer did not end the search");
    found += search.GetResultSet()->Count();
  }
  state.counters["results"] = double(found) / double(state.iterations());
  wayline_test::FakeClock::Remove();
}
BENCHMARK(BM_LocalSearchOf40Records)->Unit(benchmark::kMillisecond);

size_t Collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

void BM_PlainCurlGetAndSplit(benchmark::State& state) {
  OnlineServer& server = Server();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) +
                          "/zls/get.php?ver=1&format=m2&devid=WAYLINE-SRCH-ID1&app_var=0&q=cafe&radius=100&max_res=40"
                          "&lang=eng";
  int found = 0;
  for (auto _ : state) {
    std::string body;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // records of "name\tvalue" lines, an empty line after each
    std::vector<std::pair<std::string, std::string>> fields;
    size_t from = 0;
    for (size_t end; (end = body.find('\n', from)) != std::string::npos; from = end + 1) {
      const std::string line = body.substr(from, end - from);
      if (line.empty()) {
        found += !fields.empty();
        fields.clear();
        continue;
      }
      const size_t tab = line.find('\t');
      fields.emplace_back(line.substr(0, tab), tab == std::string::npos ? std::string() : line.substr(tab + 1));
    }
  }
  state.counters["results"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_PlainCurlGetAndSplit)->Unit(benchmark::kMillisecond);

// UTF-8 into UTF-16 (the replies are well formed; a bad byte becomes U+FFFD).
std::u16string Utf16(const std::string& s) {
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!n || i + n > s.size()) {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    char32_t v = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) v = v << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (v >= 0x10000) {
      out += char16_t(0xD800 + ((v - 0x10000) >> 10));
      out += char16_t(0xDC00 + ((v - 0x10000) & 0x3FF));
    } else {
      out += char16_t(v);
    }
    i += n;
  }
  return out;
}

struct Place {
  double lat = 2147483647.0, lon = 2147483647.0;
  std::u16string title, street, city, country;
};

// What the search must do beside the transfer, written plainly: a new
// thread per request runs the GET (the search makes an HTTP engine, whose
// worker thread starts with the request and ends when the search ends),
// the reply is taken over by the caller when that thread has ended, and its
// records become places with decimal coordinates and UTF-16 texts, those
// without valid coordinates dropped (the search's landmarks).
void BM_PlainCurlGetOnAThreadIntoPlaces(benchmark::State& state) {
  OnlineServer& server = Server();
  const std::string url = "http://127.0.0.1:" + std::to_string(server.Port()) +
                          "/zls/get.php?ver=1&format=m2&devid=WAYLINE-SRCH-ID1&app_var=0&q=cafe&radius=100&max_res=40"
                          "&lang=eng";
  int found = 0;
  std::vector<Place> places;
  for (auto _ : state) {
    std::string body;
    std::thread worker([&] {
      CURL* curl = curl_easy_init();
      curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
      curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
      curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
      curl_easy_perform(curl);
      curl_easy_cleanup(curl);
    });
    worker.join();
    places.clear();
    Place place;
    size_t from = 0;
    for (size_t end; (end = body.find('\n', from)) != std::string::npos; from = end + 1) {
      if (end == from) {
        if (std::fabs(place.lat) <= 90.0 && std::fabs(place.lon) <= 180.0) places.push_back(std::move(place));
        place = Place();
        continue;
      }
      const size_t tab = body.find('\t', from);
      if (tab == std::string::npos || tab > end) continue;
      const std::string name = body.substr(from, tab - from), value = body.substr(tab + 1, end - tab - 1);
      if (name == "lat") place.lat = std::strtod(value.c_str(), nullptr);
      else if (name == "lng") place.lon = std::strtod(value.c_str(), nullptr);
      else if (name == "title") place.title = Utf16(value);
      else if (name == "street_address") place.street = Utf16(value);
      else if (name == "city") place.city = Utf16(value);
      else if (name == "country") place.country = Utf16(value);
    }
    found += int(places.size());
  }
  state.counters["results"] = double(found) / double(state.iterations());
}
BENCHMARK(BM_PlainCurlGetOnAThreadIntoPlaces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
