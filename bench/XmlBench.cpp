// Reading a 20 MB designed-form document into a tree and writing the tree
// as text: our XML tree next to pugixml and libxml2, on the same bytes.
#include "foundation/XMLDocument.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <pugixml.hpp>

#include <memory>
#include <string>

using namespace bravel::foundation;

namespace {

// Builds one form document of about this many bytes and times three libraries at parsing it and at
// writing it back from a tree. The text is generated once, on the first call of Document, and
// shared by all benchmarks. The load benchmarks free each tree with the clock stopped, while the
// write benchmarks parse once before their loop and time only the output. Report turns the times
// into bytes per second.
constexpr size_t TargetSize = 20u << 20;

const char *const Classes[] = {"TWebPanel", "TWebButton", "TWebEdit", "TWebLabel", "TWebGrid", "TWebImage"};

// A designed form: controls nested deep, each with many attributes, and
// scripts in CDATA sections.
void AddControl(TXMLElement &parent, int depth, int &serial, size_t &size) {
  // The counter is shared by the whole recursion, so no two controls get the same number or name.
  const int id = serial++;
  TXMLElement *control = parent.AddChild("object");
  const std::string n = std::to_string(id);
  control->SetAttribute("class", Classes[id % 6]);
  // Adding 4 skips the "TWeb" of the class name: control 7 is a TWebButton named "Button7".
  control->SetAttribute("name", std::string(Classes[id % 6] + 4) + n);
  control->SetAttribute("Left", std::to_string(id * 7 % 800));
  control->SetAttribute("Top", std::to_string(id * 13 % 600));
  control->SetAttribute("Width", std::to_string(40 + id % 300));
  control->SetAttribute("Height", std::to_string(20 + id % 200));
  control->SetAttribute("Visible", id % 5 ? "true" : "false");
  control->SetAttribute("TabOrder", std::to_string(id % 17));
  control->SetAttribute("Hint", "Control number " + n);
  control->SetAttribute("Style", "border:1px solid #c0c0c0;font-size:12.5px");
  control->AddChild("Caption", "Caption of control " + n + " & more");
  control->AddChild("Font name=\"Tahoma\" size=\"9\"");
  // Every third control carries a script. Its "<" and ">" characters and line breaks are what the
  // CDATA section is for.
  if (id % 3 == 0) {
    TXMLElement *events = control->AddChild("Events");
    events->AddChild("OnClick")->AddCDataSection("procedure TForm1.Control" + n +
                                                  "Click(Sender: TObject);\r\nbegin\r\n  if Count < 10 then\r\n"
                                                  "    ShowMessage('Clicked <" + n + ">');\r\nend;");
  }
  // A running estimate saves writing the tree out to learn its size. At 1480 bytes each, the
  // target is reached after 14,170 controls.
  size += 1480; // about what one control takes as text, indentation included
  // Children are added depth first, so the first branch goes down to depth 14 before any control
  // gets its second child. Three children at every level would make over seven million controls,
  // so it is the size that ends the recursion. The check is repeated in the loop because each
  // child's subtree adds to the size.
  if (depth < 14 && size < TargetSize)
    for (int i = 0; i < 3 && size < TargetSize; ++i)
      AddControl(*control, depth + 1, serial, size);
}

const std::string &Document() {
  static const std::string text = [] {
    TXMLDocument form("Form");
    form.SetEncoding("utf-8");
    int serial = 0;
    size_t size = 0;
    while (size < TargetSize)
      AddControl(form, 0, serial, size);
    return form.AsXML();
  }();
  return text;
}

void Report(benchmark::State &state) {
  // The size is that of the shared source text for the writers too, whatever length each of them
  // produces.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Document().size()));
}

void BM_Load_Bravel(benchmark::State &state) {
  const std::string &text = Document();
  for (auto _ : state) {
    auto document = std::make_unique<TXMLDocument>("");
    document->LoadFromXML(text);
    benchmark::DoNotOptimize(document->ChildCount());
    state.PauseTiming();
    // Freed here, between pause and resume; left to the end of the scope, the release of the tree
    // would be timed.
    document.reset();
    state.ResumeTiming();
  }
  Report(state);
}

void BM_Load_Pugixml(benchmark::State &state) {
  const std::string &text = Document();
  for (auto _ : state) {
    auto document = std::make_unique<pugi::xml_document>();
    // load_buffer parses a copy of its own, so the shared text stays intact for the next
    // iteration.
    benchmark::DoNotOptimize(document->load_buffer(text.data(), text.size()));
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
  Report(state);
}

void BM_Load_Libxml2(benchmark::State &state) {
  const std::string &text = Document();
  for (auto _ : state) {
    // XML_PARSE_HUGE lifts the parser's built-in size and depth limits, and XML_PARSE_NONET keeps
    // it off the network.
    xmlDoc *document = xmlReadMemory(text.data(), int(text.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_HUGE);
    benchmark::DoNotOptimize(document);
    state.PauseTiming();
    xmlFreeDoc(document);
    state.ResumeTiming();
  }
  Report(state);
}

void BM_Write_Bravel(benchmark::State &state) {
  TXMLDocument document("");
  document.LoadFromXML(Document());
  for (auto _ : state)
    benchmark::DoNotOptimize(document.AsXML());
  Report(state);
}

struct TStringWriter : pugi::xml_writer {
  std::string Text;
  // pugixml delivers its output in chunks, so each call has to append.
  void write(const void *data, size_t size) override { Text.append(static_cast<const char *>(data), size); }
};

void BM_Write_Pugixml(benchmark::State &state) {
  pugi::xml_document document;
  document.load_buffer(Document().data(), Document().size());
  for (auto _ : state) {
    // A new writer per iteration starts from an empty string, so the growth of the text is part of
    // the time.
    TStringWriter writer;
    document.save(writer, "    ", pugi::format_default, pugi::encoding_utf8);
    benchmark::DoNotOptimize(writer.Text);
  }
  Report(state);
}

void BM_Write_Libxml2(benchmark::State &state) {
  // Unlike in the load benchmark, blank text nodes are dropped: libxml2 does not indent an element
  // that has text among its children, and the formatted dump below is meant to indent.
  xmlDoc *document = xmlReadMemory(Document().data(), int(Document().size()), nullptr, nullptr,
                                   XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOBLANKS);
  for (auto _ : state) {
    xmlChar *text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(document, &text, &size, 1);
    benchmark::DoNotOptimize(text);
    // The dump allocates its buffer anew each time and the caller owns it, so it is released in
    // every iteration.
    xmlFree(text);
  }
  xmlFreeDoc(document);
  Report(state);
}

} // namespace

BENCHMARK(BM_Load_Bravel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Libxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Bravel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Write_Libxml2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
