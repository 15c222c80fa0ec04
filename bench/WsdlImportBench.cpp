// Importing a 5 MB WSDL document of 2,000 schema types and 500 operations
// (reading, analysis and the type tables) next to `xmllint --noout` of the
// same file in the same run. Target: within five times xmllint's time.
#include "compiler/codegen/WsdlImport.h"
#include "compiler/loaders/LoaderDump.h"
#include "foundation/Processes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace bravel;
using namespace bravel::compiler;

namespace {

// Builds one large service description in memory, writes it to a temporary file and times two
// readers of that file: the importer in this process and xmllint as a child process. Both get the
// name from DocumentFile before their loops start, so whichever runs first creates the file,
// untimed, and the other reads the same bytes. The throughput of both is worked out from the size
// of that file.
constexpr int TypeCount = 2000;
// Operation o uses the records o * 4 and o * 4 + 1. The highest is 499 * 4 + 1 = 1997, which must
// stay below TypeCount or the document would refer to a type it does not define.
constexpr int OperationCount = 500;

// The sections refer to each other by name, so the names must agree: operation Call7 uses the
// messages Call7In and Call7Out, whose parts point at the schema elements Call7 and Call7Response.
std::string Document() {
  std::string text =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<definitions name=\"Big\" targetNamespace=\"urn:big\" xmlns:tns=\"urn:big\"\n"
      "    xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\"\n"
      "    xmlns=\"http://schemas.xmlsoap.org/wsdl/\">\n"
      "  <types>\n    <xsd:schema targetNamespace=\"urn:big\" elementFormDefault=\"qualified\">\n";
  const char *simple[] = {"xsd:string", "xsd:int", "xsd:double", "xsd:dateTime", "xsd:boolean", "xsd:long"};
  for (int t = 0; t < TypeCount; ++t) {
    const std::string n = std::to_string(t);
    text += "      <xsd:complexType name=\"Record" + n + "\">\n        <xsd:annotation><xsd:documentation>Record " +
            n + " of the generated service, with its members.</xsd:documentation></xsd:annotation>\n"
            "        <xsd:sequence>\n";
    // Twenty-nine members cycle through the simple types; member 3 of Record5 takes index (5 + 3)
    // % 6 = 2, xsd:double. The last member refers to the record before, which links all records
    // into one chain. Record0 has none before it, so its last member is simple too.
    for (int m = 0; m < 30; ++m) {
      const std::string type = m == 29 && t > 0 ? "tns:Record" + std::to_string(t - 1) : simple[(t + m) % 6];
      // Every fourth member is optional and every seventh repeats; members 0 and 28 are both.
      text += "          <xsd:element name=\"Member" + std::to_string(m) + "_" + n + "\" type=\"" + type + "\"" +
              (m % 4 == 0 ? " minOccurs=\"0\"" : "") + (m % 7 == 0 ? " maxOccurs=\"unbounded\"" : "") + "/>\n";
    }
    text += "        </xsd:sequence>\n      </xsd:complexType>\n";
  }
  for (int o = 0; o < OperationCount; ++o) {
    const std::string n = std::to_string(o);
    // Call7 takes Record28 and answers Record29, so the operations spread over the whole range of
    // records.
    text += "      <xsd:element name=\"Call" + n + "\"><xsd:complexType><xsd:sequence>"
            "<xsd:element name=\"Input\" type=\"tns:Record" + std::to_string(o * 4) + "\"/>"
            "<xsd:element name=\"Count\" type=\"xsd:int\"/></xsd:sequence></xsd:complexType></xsd:element>\n"
            "      <xsd:element name=\"Call" + n + "Response\"><xsd:complexType><xsd:sequence>"
            "<xsd:element name=\"Output\" type=\"tns:Record" + std::to_string(o * 4 + 1) + "\"/>"
            "</xsd:sequence></xsd:complexType></xsd:element>\n";
  }
  text += "    </xsd:schema>\n  </types>\n";
  for (int o = 0; o < OperationCount; ++o) {
    const std::string n = std::to_string(o);
    text += "  <message name=\"Call" + n + "In\"><part name=\"parameters\" element=\"tns:Call" + n +
            "\"/></message>\n  <message name=\"Call" + n + "Out\"><part name=\"parameters\" element=\"tns:Call" +
            n + "Response\"/></message>\n";
  }
  text += "  <portType name=\"BigPort\">\n";
  for (int o = 0; o < OperationCount; ++o) {
    const std::string n = std::to_string(o);
    text += "    <operation name=\"Call" + n + "\"><input message=\"tns:Call" + n +
            "In\"/><output message=\"tns:Call" + n + "Out\"/></operation>\n";
  }
  text += "  </portType>\n  <binding name=\"BigBinding\" type=\"tns:BigPort\">\n"
          "    <soap:binding transport=\"http://schemas.xmlsoap.org/soap/http\" style=\"document\"/>\n";
  for (int o = 0; o < OperationCount; ++o) {
    const std::string n = std::to_string(o);
    text += "    <operation name=\"Call" + n + "\"><soap:operation soapAction=\"urn:big#Call" + n +
            "\"/><input><soap:body use=\"literal\"/></input><output><soap:body use=\"literal\"/></output>"
            "</operation>\n";
  }
  text += "  </binding>\n  <service name=\"BigService\"><port name=\"BigPort\" binding=\"tns:BigBinding\">"
          "<soap:address location=\"http://127.0.0.1:1/?cls=soap\"/></port></service>\n</definitions>\n";
  return text;
}

// The document in a file of its own for the run, removed at its end.
struct TDocumentFile {
  std::string Name;
  TDocumentFile() {
    // mkstemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/bravel-wsdl-bench-XXXXXX";
    const int handle = mkstemp(name);
    if (handle >= 0)
      close(handle);
    // The stream is a temporary that ends with this statement, so the text is flushed and the file
    // closed before anyone reads it.
    std::ofstream(name, std::ios::binary) << Document();
    Name = name;
  }
  ~TDocumentFile() { std::remove(Name.c_str()); }
};

const std::string &DocumentFile() {
  // Made on the first call and destroyed at normal program exit, so the file outlives both
  // benchmarks.
  static const TDocumentFile file;
  return file.Name;
}

void BM_WsdlImport(benchmark::State &state) {
  loaders::UseToolReservedWords(BRAVEL_SOURCE_DIR);
  const std::string &file = DocumentFile();
  size_t types = 0;
  for (auto _ : state) {
    // A new document for each iteration keeps earlier results out of the import; making and
    // destroying it counts towards the time.
    codegen::TWsdlImportDocument document(true);
    document.LoadFromLocation(file);
    types = document.Types.size();
    // A quick but incomplete import must not pass as a good time, so any reported error or a wrong
    // number of operations marks the run as failed.
    if (!document.Errors.empty() || document.WebMethods.size() != OperationCount)
      state.SkipWithError("the document does not import");
  }
  state.counters["types"] = double(types);
  // Opened at its end, so tellg gives the file's size.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.tellg()));
}
BENCHMARK(BM_WsdlImport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_XmllintNoout(benchmark::State &state) {
  const std::string &file = DocumentFile();
  for (auto _ : state) {
    // The time includes starting the process. Error and ExitCode are checked separately, and
    // either one fails the run.
    const foundation::TProcessResult result = foundation::RunProcess("xmllint", {"--noout", file}, "/tmp", false);
    if (result.Error != 0 || result.ExitCode != 0)
      state.SkipWithError("xmllint did not run");
  }
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.tellg()));
}
// The child's time is wall time: both are measured so.
BENCHMARK(BM_XmllintNoout)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
