#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite.
# --asan: builds the whole tree and its tests into a second folder
# ($BRAVEL_BUILD_DIR-asan) with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs the whole suite there (fuzz replays included).
# --tsan: builds into a third folder ($BRAVEL_BUILD_DIR-tsan) with
# ThreadSanitizer and runs the stress tests (names holding "stress") there.
# BRAVEL_JOBS sets the number of build and test jobs (default: every core).
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/install-deps.sh"
jobs=${BRAVEL_JOBS:-$(nproc 2>/dev/null || echo 2)}
export BRAVEL_JOBS=$jobs
case "${1:-}" in
--tsan)
  build=${BRAVEL_BUILD_DIR:-$top/build}-tsan
  BRAVEL_BUILD_DIR=$build "$top/scripts/build.sh" \
    -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread
  cd "$build"
  TSAN_OPTIONS="halt_on_error=1 ${TSAN_OPTIONS:-}" ctest --output-on-failure --no-tests=error \
    --parallel "$jobs" --timeout 600 -R "[Ss]tress" </dev/null
  exit
  ;;
--asan)
  build=${BRAVEL_BUILD_DIR:-$top/build}-asan
  # GCC's maybe-uninitialized analysis gives false alarms on sanitized code
  # (in std::regex and std::function among others).
  flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
  flags="$flags -Wno-maybe-uninitialized"
  BRAVEL_BUILD_DIR=$build "$top/scripts/build.sh" \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
  cd "$build"
  # Left out here: the tests in which a program built without the sanitizers
  # (fpc-built programs, the Firebird engine under isql-fb or a server) loads
  # one of our sanitized libraries (the run-time library that built programs
  # link), which the sanitizer runtime refuses; the
  # library code itself runs sanitized in the other tests (udf_sanitized_tests,
  # the run-time engines' own tests). strndup is not intercepted: the system's
  # xkbcommon reads past a string there when a window connects to an X server.
  # The crash reporter's tests are left out too: the sanitizers own the fatal
  # signals (a null store is their report, not ours). So are the tests that
  # show pages through Qt WebEngine (the browser library and the designer's
  # flow layout): the engine's own code frees an object as another type,
  # which the sanitizer stops at. Qt's X11 windows take no OpenGL: the
  # system's GL driver, unloaded at the end, leaves a block the leak check
  # cannot name.
  # One branch per test or family (ctest's expressions hold at most ten
  # groups, so the list has none).
  excluded=''
  for name in \
    'FrameworkServer[.]' 'BRNUDFLibrary[.]' 'BRNUDFServer[.]' 'fbcreate[.]' 'brdbghost[.]' 'Tools[.]Vapprender[.]' \
    'FirebirdCreateTest[.]SynchronisedTable' 'FirebirdCreateTest[.]Upgrade' \
    'FirebirdTableUpdaterTest[.]SynchronisedTable' 'FirebirdTableUpdaterTest[.]RenamingASynchronisedTable' \
    'RealProjectTest[.]NewApplicationDatabase' \
    'codegen[.]ServerSerialisation' 'codegen[.]ServerProgramsMatchFpc' 'codegen[.]CatalogBuild' 'codegen[.]SaveAsBuilds' \
    'codegen[.]SaveAsShopBuilds' 'codegen[.]Wsdl[.]served' \
    'bravel[.]BuildMode' 'bravel[.]BuildsTablesAndQueries' 'bravel[.]BuildsApplicationStartup' 'bravel[.]BuildsStoredForm' \
    'bravel[.]DebugsTheBuiltServerAtAUserLine' 'bravel[.]BuildsAndServesTheSample' 'bravel[.]BuildsStyleBundles' \
    'bravel[.]BrowserCodeReachesTheBrowser' \
    'RichTextFormat[.]ServedApplicationReadsWhatTheDesignWrites' 'NodeImageBuilder[.]ArchivesTheProjectFolderTheBackupAndTheInfoFile' \
    'DatabaseUpgrade[.]BringsTheNodesTablesInLineAndDropsOnlyWhenAsked' 'CrashReport[.]FatalSignals' \
    'ShellDriver[.]Crash$' 'ShellDriver[.]DesignFlow$' 'ShellDriver[.]ItemWizards$' 'ShellDriver[.]TableDesign$' \
    'ShellDriver[.]QueryDefaultName$' 'ShellDriver[.]ServiceConnectors$' 'ShellDriver[.]FormSettings$' \
    'ShellDriver[.]ReportPage$' 'ShellDriver[.]WidgetServe$' 'ShellDriver[.]StyleBundleServe$' 'ShellDriver[.]ThemeBuilderServes' \
    'ShellDriver[.]DebugSample' 'ShellDriver[.]DebugNewProject$' 'ShellDriver[.]DebugPanels$' 'ShellDriver[.]BrowserRun$' \
    'ShellDriver[.]BrowserOnlyRun$' 'ShellDriver[.]FileUploader$' 'ShellDriver[.]PopupWindow$' 'ShellDriver[.]ContainerSet$' \
    'ShellDriver[.]Menus$' 'ShellDriver[.]ScriptControls$' 'ShellDriver[.]FormReadyServe$' 'ShellDriver[.]GradientServe$' \
    'ShellDriver[.]PackagedControlsServe$' 'ShellDriver[.]WidgetServerEvent$' 'ShellDriver[.]ServeProject$' \
    'ShellDriver[.]AdapterServe$' 'ShellDriver[.]PageURLs$' 'ShellDriver[.]FormRibbonServe$' 'ShellDriver[.]ThemeTextColorServe$'; do
    excluded="$excluded${excluded:+|}^$name"
  done
  QT_XCB_GL_INTEGRATION=none \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strndup=0 ${ASAN_OPTIONS:-}" \
  LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0 ${LSAN_OPTIONS:-}" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1 ${UBSAN_OPTIONS:-}" \
    ctest --output-on-failure --no-tests=error --parallel "$jobs" --timeout 1200 \
      -E "$excluded" </dev/null
  exit
  ;;
"") ;;
*)
  echo "usage: $0 [--asan | --tsan]" >&2
  exit 2
  ;;
esac
"$top/scripts/build.sh"
build=${BRAVEL_BUILD_DIR:-$top/build}
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600 </dev/null
