{ The flat C interface of the run time's engines (libbravel_runtime). Texts
  are bytes plus a length; returned texts are freed with brv_free. }
unit rtapi;

{$mode objfpc}{$H+}

interface

uses
  ctypes;

const
  RuntimeLibrary = 'bravel_runtime';
  BRV_OK = 0;
  BRV_ERROR = -1;
  BRV_IO_ERROR = -2;
  BRV_DB_LOST = -3;
  BRV_MESSAGE_CAP = 64512;

  BRV_NL_PERCENT = 0;
  BRV_NL_PERMILL = 1;
  BRV_NL_PLUS_SIGN = 2;
  BRV_NL_MINUS_SIGN = 3;
  BRV_NL_EXPONENTIAL_SYMBOL = 4;
  BRV_NL_CURRENCY_CODE = 5;
  BRV_NL_DECIMAL_SEPARATOR = 6;
  BRV_NL_GROUPING_SEPARATOR = 7;
  BRV_NL_MONETARY_SEPARATOR = 8;
  BRV_NL_MONETARY_GROUPING_SEPARATOR = 9;
  BRV_NL_DIGIT_0 = 10;
  BRV_NL_COUNT = 20;
  BRV_DTL_COUNT = 44;

type
  PPChar = ^PChar;

procedure brv_free(memory: Pointer); cdecl; external RuntimeLibrary;
function brv_last_error(length: PSizeUInt): PChar; cdecl; external RuntimeLibrary;
function brv_last_io_code: cint; cdecl; external RuntimeLibrary;

function brv_charset_to_codepage(name: PChar; nameLength: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_convert_charset(text: PChar; length: SizeUInt; from: PChar; fromLength: SizeUInt; to_: PChar;
  toLength: SizeUInt; strict: cint; out_: PPChar; outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_deflate(data: Pointer; length: SizeUInt; level, zlibFormat: cint; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_inflate(data: Pointer; length: SizeUInt; zlibFormat: cint; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_str_to_int_safe(text: PChar; length: SizeUInt): Int32; cdecl; external RuntimeLibrary;
function brv_str_to_int64_safe(text: PChar; length: SizeUInt): Int64; cdecl; external RuntimeLibrary;
function brv_str_to_float_safe(text: PChar; length: SizeUInt): Double; cdecl; external RuntimeLibrary;
function brv_float_to_text(value: Double; single: cint; buffer: PChar; size: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_parse_http_date(text: PChar; length: SizeUInt): Double; cdecl; external RuntimeLibrary;
function brv_month_from_name(text: PChar; length: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_now: Double; cdecl; external RuntimeLibrary;
function brv_now_utc: Double; cdecl; external RuntimeLibrary;
function brv_file_date_time(path: PChar; length: SizeUInt): Double; cdecl; external RuntimeLibrary;
function brv_file_save(path: PChar; pathLength: SizeUInt; data: Pointer; length: SizeUInt;
  keepExisting, mode: cint): cint; cdecl; external RuntimeLibrary;
function brv_force_directories(path: PChar; length: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_parent_process_id: cint; cdecl; external RuntimeLibrary;
function brv_run_program(program_: PChar; arguments: PPChar; count, noWait: cint; pid, exitCode: pcint): cint;
  cdecl; external RuntimeLibrary;
function brv_wait_process(pid, milliseconds: cint; exitCode: pcint): cint; cdecl; external RuntimeLibrary;

function brv_send_copy_data(id: UInt32; text: PChar; length: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_send_to_environment(text: PChar; length: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_send_capped(text: PChar; length: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_event_create(name: PChar; length: SizeUInt; handle: pcint): cint; cdecl; external RuntimeLibrary;
function brv_event_open(name: PChar; length: SizeUInt; handle: pcint): cint; cdecl; external RuntimeLibrary;
function brv_event_signal(handle: cint): cint; cdecl; external RuntimeLibrary;
function brv_event_wait_any(handles: pcint; count, milliseconds: cint): cint; cdecl; external RuntimeLibrary;
procedure brv_event_close(handle: cint); cdecl; external RuntimeLibrary;
procedure brv_event_remove(name: PChar; length: SizeUInt); cdecl; external RuntimeLibrary;

function brv_log_write_line(folder: PChar; folderLength: SizeUInt; name: PChar; nameLength: SizeUInt;
  text: PChar; textLength: SizeUInt; sendToEnvironment: cint; fileName: PPChar;
  fileNameLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;

function brv_format_number(pattern: PChar; patternLength: SizeUInt; fields: PPChar; currencyCode: PChar;
  codeLength: SizeUInt; value: Double; out_: PPChar; outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_format_date_time(pattern: PChar; patternLength: SizeUInt; names: PPChar; offsetMinutes: cint;
  value: Double; out_: PPChar; outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_currency_symbol(code: PChar; length: SizeUInt; out_: PPChar; outLength: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;

function brv_xml_reader_create: Pointer; cdecl; external RuntimeLibrary;
procedure brv_xml_reader_free(reader: Pointer); cdecl; external RuntimeLibrary;
function brv_xml_reader_set_text(reader: Pointer; text: PChar; length: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_xml_reader_next(reader: Pointer; token: PPChar; length: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_xml_reader_line(reader: Pointer; index: pcint; text: PPChar; length: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;

{ Pascal helpers over the interface. }

{ The message of the last failed call on this thread. }
function LastRuntimeError: string;
{ A returned text taken over into a Pascal string (and freed). }
function TakeText(P: PChar; Len: SizeUInt): string;

{ Application catalog (resource file) }
function brv_catalog_load(path: PChar; length: SizeUInt; loadTime: Double; debugRun: cint;
  catalog: PPointer): cint; cdecl; external RuntimeLibrary;
procedure brv_catalog_free(catalog: Pointer); cdecl; external RuntimeLibrary;
function brv_catalog_describe(catalog: Pointer; out_: PPChar; outLength: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_catalog_find_resource(catalog: Pointer; name: PChar; length: SizeUInt; data: PPChar;
  size: PSizeUInt; type_: PPChar; typeLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_catalog_match_page(catalog: Pointer; path: PChar; length: SizeUInt; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_catalog_document(catalog: Pointer; report: cint; name: PChar; length: SizeUInt; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_catalog_page(catalog: Pointer; name: PChar; length: SizeUInt; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_catalog_module_kind(catalog: Pointer; name: PChar; length: SizeUInt; kind: PInt32): cint; cdecl;
  external RuntimeLibrary;
function brv_catalog_browser_constants(catalog: Pointer; out_: PPChar; outLength: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_catalog_table(catalog: Pointer; bySQLName: cint; name: PChar; length: SizeUInt; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_catalog_setting(catalog: Pointer; name: PChar; length: SizeUInt; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_image_bundle_decode(data: Pointer; length: SizeUInt; out_: PPChar; outLength: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_resource_file_from_json(json: PChar; length: SizeUInt; baseFolder: PChar; folderLength: SizeUInt;
  out_: PPChar; outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;

{ HTTP host }
const
  BRV_HTTP_METHOD = 0;
  BRV_HTTP_URL = 1;
  BRV_HTTP_QUERY = 2;
  BRV_HTTP_TARGET = 3;
  BRV_HTTP_VERSION = 4;
  BRV_HTTP_PEER = 5;

function brv_http_create(host: PPointer): cint; cdecl; external RuntimeLibrary;
function brv_http_option(host: Pointer; name: PChar; nameLength: SizeUInt; value: PChar;
  valueLength: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_http_start(host: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_http_port(host: Pointer): cint; cdecl; external RuntimeLibrary;
procedure brv_http_stop(host: Pointer); cdecl; external RuntimeLibrary;
procedure brv_http_free(host: Pointer); cdecl; external RuntimeLibrary;
function brv_http_next(host: Pointer; request: PPointer): cint; cdecl; external RuntimeLibrary;
function brv_http_request_text(request: Pointer; which: cint; text: PPChar; length: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_http_server_variable(request: Pointer; name: PChar; length: SizeUInt; out_: PPChar;
  outLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_http_content(request: Pointer; data: PPChar; length: PSizeUInt; total: PInt64): cint; cdecl;
  external RuntimeLibrary;
function brv_http_read_client(request: Pointer; buffer: Pointer; size: SizeUInt; got: PSizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_http_send_headers(request: Pointer; status: cint; reason: PChar; reasonLength: SizeUInt;
  headers: PChar; headersLength: SizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_http_write_client(request: Pointer; data: Pointer; length: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
function brv_http_flush(request: Pointer): cint; cdecl; external RuntimeLibrary;
function brv_http_client_post(url: PChar; urlLength: SizeUInt; headers: PChar; headersLength: SizeUInt;
  body: Pointer; bodyLength: SizeUInt; timeoutMs: cint; status: pcint; reason: PPChar; reasonLength: PSizeUInt;
  answer: PPChar; answerLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_http_client_get(url: PChar; urlLength: SizeUInt; headers: PChar; headersLength: SizeUInt;
  timeoutMs: cint; status: pcint; reason: PPChar; reasonLength: PSizeUInt; answer: PPChar;
  answerLength: PSizeUInt): cint; cdecl; external RuntimeLibrary;
function brv_http_set_log_data(request: Pointer; text: PChar; length: SizeUInt): cint; cdecl;
  external RuntimeLibrary;
procedure brv_http_finish(request: Pointer); cdecl; external RuntimeLibrary;

implementation

function LastRuntimeError: string;
var
  Len: SizeUInt;
  P: PChar;
begin
  Len := 0;
  P := brv_last_error(@Len);
  SetString(Result, P, Len);
end;

function TakeText(P: PChar; Len: SizeUInt): string;
begin
  SetString(Result, P, Len);
  brv_free(P);
end;

end.
