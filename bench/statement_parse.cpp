// Speed of reading a large OFX statement: read_statement_file (the checks, libofx's SGML parse
// through OpenSP, the JSON for the page) on a generated OFX 1.02 file in windows-1252, plus the
// JSON text the page is sent; then the same file read as the host reads it, in the reader
// process (start, read, answer on the pipe, the host's parse and check of the answer).
//
//   cmake --build build --target veyra-bench-statement && build/veyra-bench-statement [entries] [runs]
//
// Prints median, min and max over the runs, of the elapsed time and of the process's CPU time
// (which other work on a loaded machine disturbs less; for the child read, the child's CPU time
// is counted too). Run by hand, never as a test.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "poll_loop.h"
#include "statement_answer.h"
#include "statement_file.h"

namespace {

std::string statement(int entries) {
  std::string text =
      "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\nSECURITY:NONE\r\nENCODING:USASCII\r\nCHARSET:1252\r\n"
      "COMPRESSION:NONE\r\nOLDFILEUID:NONE\r\nNEWFILEUID:NONE\r\n\r\n<OFX>\r\n"
      "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20250310<LANGUAGE>POR</SONRS>"
      "</SIGNONMSGSRSV1>\r\n<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS><STMTRS>"
      "<CURDEF>BRL\r\n<BANKACCTFROM><BANKID>0341<BRANCHID>1234<ACCTID>56789-0<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
      "<BANKTRANLIST><DTSTART>20200101<DTEND>20251231\r\n";
  for (int i = 0; i < entries; ++i) {
    char row[256];
    std::snprintf(row, sizeof row,
                  "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>2025%02d%02d120000[-3:BRT]<TRNAMT>-%d.%02d<FITID>F%08d"
                  "<NAME>Padaria S\xe3o Jo\xe3o %d<MEMO>Compra no cart\xe3o de d\xe9"
                  "bito</STMTTRN>\r\n",
                  1 + i % 12, 1 + i % 28, 1 + i % 900, i % 100, i, i);
    text += row;
  }
  text +=
      "</BANKTRANLIST><LEDGERBAL><BALAMT>0.00<DTASOF>20251231</LEDGERBAL></STMTRS></STMTTRNRS>"
      "</BANKMSGSRSV1>\r\n</OFX>\r\n";
  return text;
}

double cpu_ms(int who) {
  rusage usage{};
  getrusage(who, &usage);
  const auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_usec) / 1000.0;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void print(const char* what, std::vector<double> times, std::vector<double> cpu_times) {
  std::sort(times.begin(), times.end());
  std::sort(cpu_times.begin(), cpu_times.end());
  std::printf("%s\n", what);
  std::printf("  elapsed:  median %.0f ms (min %.0f, max %.0f)\n", times[times.size() / 2], times.front(),
              times.back());
  std::printf("  CPU time: median %.0f ms (min %.0f, max %.0f)\n", cpu_times[cpu_times.size() / 2], cpu_times.front(),
              cpu_times.back());
}

// A count given on the command line (0 when it is not a number).
int count_argument(const char* text) { return static_cast<int>(std::strtol(text, nullptr, 10)); }

int run(int argc, char** argv) {
  const int entries = argc > 1 ? count_argument(argv[1]) : 5000;
  const int runs = argc > 2 ? count_argument(argv[2]) : 7;
  const auto file = std::filesystem::temp_directory_path() / "veyra-bench-statement.ofx";
  const std::string bytes = statement(entries);
  std::ofstream(file, std::ios::binary) << bytes;

  std::vector<double> times;
  std::vector<double> cpu_times;
  size_t json_size = 0;
  for (int run = 0; run < runs; ++run) {
    const std::clock_t cpu_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const nlohmann::json result = veyra::read_statement_file(file);
    json_size = result.dump().size();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu_times.push_back(1000.0 * static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC);
    if (!result.contains("statements") || result["statements"][0]["entries"].size() != static_cast<size_t>(entries)) {
      std::fprintf(stderr, "unexpected result: %s\n", result.dump().substr(0, 200).c_str());
      return 1;
    }
  }
  std::printf("%d entries, %zu KB of OFX, %zu KB of JSON, %d runs\n", entries, bytes.size() / 1024, json_size / 1024,
              runs);
  print("in this process:", times, cpu_times);

  // As the host reads it: in the reader process, watched on a loop.
  veyra::StatementReaderSetup setup;
  setup.executable = VEYRA_STATEMENT_READER_PATH;
  times.clear();
  cpu_times.clear();
  for (int run = 0; run < runs; ++run) {
    veyra::PollLoop loop;
    nlohmann::json answer;
    bool answered = false;
    const double cpu_start = cpu_ms(RUSAGE_SELF) + cpu_ms(RUSAGE_CHILDREN);
    const auto start = std::chrono::steady_clock::now();
    auto read = veyra::start_statement_read(loop, setup, file, [&](nlohmann::json result) {
      answer = std::move(result);
      answered = true;
    });
    loop.run_until([&] { return answered; }, std::chrono::seconds(60));
    (void)answer.dump();  // the text the bridge sends
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    cpu_times.push_back(cpu_ms(RUSAGE_SELF) + cpu_ms(RUSAGE_CHILDREN) - cpu_start);
    if (!answer.contains("statements") || answer["statements"][0]["entries"].size() != static_cast<size_t>(entries)) {
      std::fprintf(stderr, "unexpected answer: %s\n", answer.dump().substr(0, 200).c_str());
      return 1;
    }
  }
  std::filesystem::remove(file);
  print("in the reader process, as the host reads it:", times, cpu_times);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "veyra-bench-statement: %s\n", error.what());
    return 1;
  }
}
