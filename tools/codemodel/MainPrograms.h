// The main programs of code_model_roundtrip --main-programs: a fixture
// project read from a text file, its server and browser main programs
// written for each application kind with Linux as the platform.
#pragma once

#include <map>
#include <string>

// File name (lower case, ".pas") to text, for every application kind the
// main programs know; the programs are written through the programme's
// temporary file in workFolder.
std::map<std::string, std::string> MainPrograms(const std::string &fixtureFile, const std::string &workFolder);
