// The pieces of generated JavaScript that stand alone: string literals, the
// name table, and the run-time support and set library run under node.
#include "compiler/codegen/JScriptCodeGenerator.h"
#include "compiler/codegen/JsNames.h"

#include "NodeRunner.h"

#include <gtest/gtest.h>

namespace bravel::compiler::codegen {
namespace {

// Checks script text in two ways: by exact comparison with an expected string, and by handing it
// to node, with --check for syntax or without it to run. The writers of literals and names are
// plain functions that are given hostile text. The run-time helpers come from a generator without
// a programme, whose output SupportScript joins to a script of checks. Such a script collects its
// results in a JavaScript array and prints them at its end, so a test compares one output string.
// Tests that need node skip themselves when NodeProgram is empty; the plain comparisons run
// without it.
TEST(JsStringLiteral, EscapesWhatWouldEndTheStringOrTheScript) {
  struct TCase {
    std::string Text;
    std::string Expected;
  };
  const TCase cases[] = {
      {"", "''"},
      {"plain", "'plain'"},
      {"it's", "'it\\'s'"},
      {"say \"hi\"", "'say \\\"hi\\\"'"},
      {"a\\b", "'a\\\\b'"},
      {"a\nb\rc\td\b", "'a\\nb\\rc\\td\\b'"},
      {std::string("\x01\x1f", 2), "'\\x01\\x1f'"},
      {"</script>", "'<\\/script>'"},
      {"a\xE2\x80\xA8" "b\xE2\x80\xA9", "'a\\u2028b\\u2029'"},
      {"caf\xC3\xA9", "'caf\xC3\xA9'"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Expected);
    EXPECT_EQ(JsStringLiteral(c.Text), c.Expected);
  }
}

TEST(JsStringLiteral, HostileTextsGiveValidScriptsThatKeepTheText) {
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  const std::string hostile[] = {"</script><script>alert(1)</script>", "quote ' and \" and \\",
                                 "line\xE2\x80\xA8separator\xE2\x80\xA9paragraph", "cr\r\nlf", "nul\x01"};
  for (const std::string &text : hostile) {
    SCOPED_TRACE(text);
    std::string output;
    // process.stdout.write adds no line end, unlike console.log, so the whole output can be
    // compared with the text itself.
    const std::string script = "process.stdout.write(" + JsStringLiteral(text) + ");";
    // With --check node parses the script without running it, which tells a syntax error from a
    // wrong value. The second run overwrites output, and that is what the last comparison reads.
    ASSERT_EQ(testing::RunNode(script, "--check", output), 0) << output;
    ASSERT_EQ(testing::RunNode(script, "", output), 0) << output;
    EXPECT_EQ(output, text);
  }
}

TEST(JsIdentifier, MakesAnyWrittenNameASafeScriptIdentifier) {
  struct TCase {
    std::string Name, Expected;
  };
  // A byte that a name cannot hold becomes "$" and two hex digits: a space gives $20, and the two
  // bytes of an accented letter give $c3$a9. The dollar sign is escaped too, so a written "a$20b"
  // cannot meet the form of "a b". A leading digit gets a "$" in front, a taken name an underscore
  // behind.
  const TCase cases[] = {
      {"count", "count"},        {"odd name", "odd$20name"}, {"x</script>", "x$3c$2fscript$3e"},
      {"a\"b'c", "a$22b$27c"},   {"1st", "$1st"},            {"this", "this_"},
      {"Console", "Console_"},   {"eval", "eval_"},          {"Delete_", "Delete_"},
      {"caf\xC3\xA9", "caf$c3$a9"}, {"a$b", "a$24b"},        {"Image", "Image_"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(JsIdentifier(c.Name), c.Expected);
  }
}

TEST(JsIdentifier, HostileNamesGiveValidScripts) {
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  for (const std::string name : {"x</script>", "line\xE2\x80\xA8sep", "q\"uo'te", "new", "0"}) {
    SCOPED_TRACE(name);
    std::string output;
    const std::string id = JsIdentifier(name);
    // The name is tried as a variable, as the tail of a function name and as an expression.
    // Nothing is executed; a bad name shows as a syntax error.
    ASSERT_EQ(testing::RunNode("var " + id + "=1;\nfunction f_" + id + "(){return " + id + "}\n", "--check", output), 0)
        << output;
  }
}

TEST(JsNames, ObfuscatedFormsKeepTheMembersTheRunTimeReads) {
  EXPECT_EQ(JsName(TJsName::UnionSet, false), "_UnionSet");
  EXPECT_EQ(JsName(TJsName::UnionSet, true), "zs7");
  EXPECT_EQ(JsName(TJsName::GetSetVal, true), "zsa");
  // Compact names use letters only: a method's function name joined with
  // "$" is never another declaration's compact name.
  EXPECT_EQ(JsName(TJsName::Separator, true), "$");
  for (TJsName kept : {TJsName::ClassNameMember, TJsName::ClassFunctionMember, TJsName::DestructorMember,
                       TJsName::MethodObject, TJsName::MethodName, TJsName::WrapperValue, TJsName::Free}) {
    SCOPED_TRACE(int(kept));
    EXPECT_EQ(JsName(kept, true), JsName(kept, false));
  }
}

// The support functions written by a generator of the readable variant,
// then checks that print one line each.
std::string SupportScript(const std::string &checks) {
  TJsGenerationOptions options;
  // The support text needs no programme, hence the null pointer.
  TJScriptCodeGenerator generator(nullptr, options);
  generator.WriteRunTimeSupport();
  generator.WriteSetLibrary();
  // Both parts are asked for a second time: a repeated request must still leave a script that runs
  // with the same results.
  generator.WriteRunTimeSupport();
  generator.WriteSetLibrary();
  return generator.Output() + "\n" + checks;
}

TEST(JsRunTimeSupport, HelpersMeetTheirEdgeCases) {
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  // The sets are built from pairs of bounds: 1,3,5,5 gives 1 to 3 and 5. _SubSet is strict, so a
  // set is no subset of itself, while _SupSet accepts equal sets. _EquSet compares the stored
  // values as well as the keys, which is why c[2]=2 makes it false. _IDiv cuts towards zero, -7 by
  // 2 giving -3, also beyond 32 bits. The failed cast throws a bare string, since an Error would
  // print with its own prefix.
  const std::string checks = R"(
function keys(s){return Object.keys(s).sort().join(",")}
var out=[];
out.push(keys(_ISet(false,1,3,5,5)));
var w=_ISet(true,1,3,5,5); out.push(typeof w.v+" "+keys(w.v));
out.push(keys(_ISetC(false,"a","c")));
var a=_ISet(false,1,2), b=_ISet(false,1,2,3,3);
out.push(_SubSet(a,b)+" "+_SubSet(b,a)+" "+_SubSet(a,a)+" "+_SupSet(b,a)+" "+_SupSet(a,a));
var c=_ISet(false,1,2); c[2]=2;
out.push(_EquSet(a,_ISet(false,1,2))+" "+_EquSet(a,c));
out.push(keys(_UnionSet(a,_ISet(false,7,7)))+" "+keys(_DiffSet(b,a))+" "+keys(_IntSet(b,_ISet(false,2,2,5,5))));
out.push(_InSet(3,b)+" "+_InSet(4,b)+" "+_InSet(2,{v:b}));
var cv=_ISetC(false,"u","w");
out.push(_InSet("v",cv)+" "+_InSet("w",{v:cv})+" "+keys(_UnionSet(cv,_ISetC(false,"a","a","w","w")))+" "+keys(_UnionSet({v:c},a)));
var wr=AddWrapper(5);
out.push(GetVal(wr)+" "+GetVal(7)+" "+GetVal(null)+" "+(GetSetVal({v:3}).v===3)+" "+keys(GetSetVal({v:a})));
out.push((SetVal(wr,9)===wr)+" "+wr.v+" "+SetVal(4,6));
out.push(AddWrapper()!==AddWrapper()&&AddWrapper().v===null);
var d=_DSet(false,b); d[9]=1; out.push(keys(b)+" "+keys(d));
out.push(_IDiv(7,2)+" "+_IDiv(-7,2)+" "+_IDiv(7,-2)+" "+_IDiv(9007199254740991,10)+" "+_IDiv(5000000000,3));
try{_AS({},Object)}catch(e){out.push(e)}
try{_IDiv(1,0)}catch(e){out.push("division "+(e instanceof Error))}
console.log(out.join("\n"));
)";
  std::string output;
  ASSERT_EQ(testing::RunNode(SupportScript(checks), "", output), 0) << output;
  EXPECT_EQ(output, "1,2,3,5\n"
                    "object 1,2,3,5\n"
                    "a,b,c\n"
                    "true false true true true\n"
                    "true false\n"
                    "1,2,7 3 2\n"
                    "true false true\n"
                    "true true a,u,v,w 1,2\n"
                    "5 7 null true 1,2\n"
                    "true 9 6\n"
                    "true\n"
                    "1,2,3 1,2,3,9\n"
                    "3 -3 -3 900719925474099 1666666666\n"
                    "Invalid class typecast\n"
                    "division true\n");
}

// The helpers of sets held as bits and of typed arrays, each case a call
// and what it gives.
TEST(JsRunTimeSupport, BitSetAndTypedArrayHelpersMeetTheirEdgeCases) {
  if (testing::NodeProgram().empty())
    GTEST_SKIP() << "node is not installed";
  // Bits are signed 32-bit numbers, so bit 31 is -2147483648, and a range is clipped to 0..31: 30
  // to 40 sets bits 30 and 31, which is -1073741824. In arrays bit 40 lies in word 1 as bit 8,
  // value 256. A plain 0 stands for an empty array. The base is the member that bit 0 means: 5
  // with base 10 gives 10 and 12.
  const struct {
    const char *Call, *Expected;
  } cases[] = {
      {"_BitOf(0)+' '+_BitOf(31)+' '+_BitOf(32)+' '+_BitOf(-1)", "1 -2147483648 0 0"},
      {"_BitRange(0,31)+' '+_BitRange(3,5)+' '+_BitRange(5,3)+' '+_BitRange(-4,1)+' '+_BitRange(30,40)",
       "-1 56 0 3 -1073741824"},
      {"_BitIn(-2147483648,31)+' '+_BitIn(1,32)+' '+_BitIn(1,-32)+' '+_BitIn(5,2)", "true false false true"},
      {"_WordsIn([0,1],32)+' '+_WordsIn([0,1],0)+' '+_WordsIn([0,1],-32)+' '+_WordsIn(0,3)", "true false false false"},
      {"_WordsAdd([0,0],40,64)+' '+_WordsAdd([0,0],64,64)+' '+_WordsRange([0,0],30,33,34)", "0,256 0,0 -1073741824,3"},
      {"_WordsOr([1,0],[0,2])+' '+_WordsAnd([3,3],[1,2])+' '+_WordsAndNot([3,3],[1,2])+' '+_WordsOr(0,[4])",
       "1,2 1,2 2,1 4"},
      {"_WordsEqual([1,0],[1,0])+' '+_WordsEqual([1,0],[1,1])+' '+_WordsEqual(0,[0,0])", "true false true"},
      {"_WordsWithin([1,0],[3,0])+' '+_WordsWithin([4,0],[3,0])+' '+_WordsWithin(0,[0])", "true false true"},
      {"(function(){var w=[1,0],x=_WordsWith(w,33,2);return w+' '+x+' '+_WordsWithout(x,0,2)+' '+_WordsWith(0,1,2)})()",
       "1,0 1,2 0,2 2,0"},
      {"_BitsMove(6,-1,32)+' '+_BitsMove(-2147483648,1,40)+' '+_BitsMove([1,1],0,32)+' '+_BitsMove(1,5,3)",
       "3 0,1 1 0"},
      {"Object.keys(_BitsSet(5,10,false))+' '+Object.keys(_BitsSet([0,0,0,2],0,true))", "10,12 a"},
      {"_SetBits(_ISet(false,9,12,40,40),10,3,false)+' '+_SetWords({v:_ISetC(false,'a','b')},96,40,true)",
       "7 6,0"},
      {"Array.from(_TypedLength(Uint8Array.of(1,2,3),2,Uint8Array))+' '+Array.from(_TypedLength([5],3,Int32Array))+"
       "' '+_TypedLength(null,2,Float64Array).length+' '+_TypedLength(0,-1,Uint8Array).length",
       "1,2 5,0,0 2 0"},
  };
  std::string checks = "var out=[];\n";
  std::string expected;
  for (const auto &c : cases) {
    // String() turns an array into its elements joined by commas, so one call can show whole word
    // arrays on a line.
    checks += std::string("out.push(String(") + c.Call + "));\n";
    expected += std::string(c.Expected) + "\n";
  }
  checks += "console.log(out.join(\"\\n\"));\n";
  std::string output;
  ASSERT_EQ(testing::RunNode(SupportScript(checks), "", output), 0) << output;
  EXPECT_EQ(output, expected);
}

} // namespace
} // namespace bravel::compiler::codegen
