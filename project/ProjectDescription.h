// A plain-text description of a project as stored: its version vector,
// options, hidden tables, MIME table and every record with the digests of
// its streams. Tools print it; tests compare two of them.
#pragma once

#include <string>

namespace bravel::project {

class TBRProject;

// The project's own record is listed under "<project>" so that the same
// project in both store kinds describes alike.
std::string DescribeProject(TBRProject &project);

} // namespace bravel::project
