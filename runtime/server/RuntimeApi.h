// The flat C interface of the run time's engines, called by the framework's
// Object Pascal units (and by C++ tests). Texts are bytes plus a length;
// date-times are doubles counting days from 1899-12-30. A text the engine
// returns is allocated by it and freed by the caller with brv_free. No C++
// exception crosses this interface: each call catches everything and answers
// BRV_ERROR, with the message kept for the calling thread (brv_last_error).
// Every call may come from any thread unless its comment says otherwise.
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRV_OK 0
#define BRV_ERROR (-1)
// A file-system failure: brv_last_error holds the message, brv_last_io_code
// the operating system's error number.
#define BRV_IO_ERROR (-2)
// A database call failed because the connection is gone (the server stopped,
// the network broke or the attachment was shut down); brv_last_error holds
// the client's message. The connection is not handed out by the pool again.
#define BRV_DB_LOST (-3)

void brv_free(void *memory);
// The message of the last failed call on this thread (a pointer into
// thread-local storage, valid until the next call that fails).
const char *brv_last_error(size_t *length);
int brv_last_io_code(void);

// ---- Operating-system layer -------------------------------------------
int brv_charset_to_codepage(const char *name, size_t nameLength);
// text in charset "from" converted to charset "to" through iconv; names are
// web charset names, Firebird names or code page numbers. Characters the
// target lacks become "?". Invalid UTF-8 input is read as ISO-8859-1 unless
// strict is set, in which case the result is empty.
int brv_convert_charset(const char *text, size_t length, const char *from, size_t fromLength, const char *to,
                        size_t toLength, int strict, char **out, size_t *outLength);
// zlib at the given level (-1 default). zlibFormat 0: raw deflate data;
// 1: zlib format with its two-byte header and Adler-32 trailer. The result
// may be longer than the input.
int brv_deflate(const void *data, size_t length, int level, int zlibFormat, char **out, size_t *outLength);
int brv_inflate(const void *data, size_t length, int zlibFormat, char **out, size_t *outLength);
// Decimal texts; surrounding blanks allowed; 0 when the text is no number
// (or out of range for the 32-bit form).
int32_t brv_str_to_int_safe(const char *text, size_t length);
int64_t brv_str_to_int64_safe(const char *text, size_t length);
// "." is the decimal separator; 0 when the text is no number.
double brv_str_to_float_safe(const char *text, size_t length);
// The shortest decimal text that reads back as the same value ("." decimal
// separator, exponent as E+n / E-n). single: the value is a 32-bit float.
int brv_float_to_text(double value, int single, char *buffer, size_t size);
// An HTTP date ("Sun, 06 Nov 1994 08:49:37 GMT"); 0 when unreadable.
double brv_parse_http_date(const char *text, size_t length);
int brv_month_from_name(const char *text, size_t length);
double brv_now(void);
double brv_now_utc(void);
// Last-write time of the file in UTC; the current date and time when the
// file cannot be read.
double brv_file_date_time(const char *path, size_t length);
// Creates every missing folder, parents first.
int brv_force_directories(const char *path, size_t length);
// Saves a whole file through the tree's save path: the bytes go to a file
// beside it, flushed, then renamed, so that the name never shows a torn
// file. keepExisting: an existing file of that name stays and the call
// answers 1 (0 when saved). mode: the permission bits of a new file.
int brv_file_save(const char *path, size_t pathLength, const void *data, size_t length, int keepExisting, int mode);
// The environment's process id: BRAVEL_ENVIRONMENT_PID when set (a program
// run under the environment's debugger has the debugger as its parent),
// else the parent process.
int brv_parent_process_id(void);
// Starts program with the argument vector (argv[0] is the program); no shell.
// noWait: *pid receives the child's id and the caller waits with
// brv_wait_process; else waits for the end and *exitCode receives its code.
int brv_run_program(const char *program, const char *const *arguments, int count, int noWait, int *pid,
                    int *exitCode);
// Waits for a child started with noWait; milliseconds < 0 waits forever.
// 1 ended (exit code given), 0 still running.
int brv_wait_process(int pid, int milliseconds, int *exitCode);

// ---- Debug channel to the environment ---------------------------------
// Sends text to the environment's message window: a local socket named after
// the environment's process id (the parent process, or BRAVEL_ENVIRONMENT_PID
// when set), owned by this user. Returns 1 when the environment took the text,
// 0 when it was dropped (no receiver).
int brv_send_copy_data(uint32_t id, const char *text, size_t length);
// SendToEnvironment: "_PauseDebugger" (ASCII case ignored) never reaches
// the window: it stops the process for its debugger when one is attached
// (nothing otherwise). Any other text goes as one message with id 8193.
int brv_send_to_environment(const char *text, size_t length);
// SendCapped: a text longer than BRV_MESSAGE_CAP characters is cut there and
// "<!-- Message Too Large --!>" appended, then brv_send_to_environment.
#define BRV_MESSAGE_CAP 64512
int brv_send_capped(const char *text, size_t length);
// Named events: one FIFO each in this user's event folder. Create makes the
// FIFO when missing; Open fails (handle -1, BRV_ERROR) when it is missing.
int brv_event_create(const char *name, size_t length, int *handle);
int brv_event_open(const char *name, size_t length, int *handle);
int brv_event_signal(int handle);
// Waits for one of the events (milliseconds < 0: no limit) and resets it;
// the index of that event, or -1 on time-out or failure.
int brv_event_wait_any(const int *handles, int count, int milliseconds);
void brv_event_close(int handle);
// Removes the named event's FIFO (the creator's clean-up).
void brv_event_remove(const char *name, size_t length);

// ---- Application log file ---------------------------------------------
// Appends "hh:nn:ss: " + text and a line end to folder + name + "_" +
// yyyy-mm-dd + ".log" (today's date), creating the folder (one level) when
// missing, then sends text to the environment; one lock serialises whole
// calls across the process. The file name used comes back in fileName (may
// be NULL). An I/O failure answers BRV_IO_ERROR after the lock is released.
int brv_log_write_line(const char *folder, size_t folderLength, const char *name, size_t nameLength,
                       const char *text, size_t textLength, int sendToEnvironment, char **fileName,
                       size_t *fileNameLength);

// ---- Locales and formatting -------------------------------------------
// Numeric locale texts, UTF-8, in this order.
enum {
  BRV_NL_PERCENT,
  BRV_NL_PERMILL,
  BRV_NL_PLUS_SIGN,
  BRV_NL_MINUS_SIGN,
  BRV_NL_EXPONENTIAL_SYMBOL,
  BRV_NL_CURRENCY_CODE,
  BRV_NL_DECIMAL_SEPARATOR,
  BRV_NL_GROUPING_SEPARATOR,
  BRV_NL_MONETARY_SEPARATOR,
  BRV_NL_MONETARY_GROUPING_SEPARATOR,
  BRV_NL_DIGIT_0,
  BRV_NL_COUNT = BRV_NL_DIGIT_0 + 10
};
// Formats value by a number pattern (standard letters resolved by the
// caller). fields: BRV_NL_COUNT zero-terminated texts. An invalid pattern
// gives an empty text.
int brv_format_number(const char *pattern, size_t patternLength, const char *const *fields,
                      const char *currencyCode, size_t codeLength, double value, char **out, size_t *outLength);
// Date-time locale names, UTF-8: 7 short day names, 7 day names, 12 short
// month names, 12 month names, AM and PM, the two short era names and the
// two era names, in this order.
#define BRV_DTL_COUNT 44
int brv_format_date_time(const char *pattern, size_t patternLength, const char *const *names, int offsetMinutes,
                         double value, char **out, size_t *outLength);
// The currency symbol of an ISO 4217 code (ASCII case ignored); empty when
// the table lacks it.
int brv_currency_symbol(const char *code, size_t length, char **out, size_t *outLength);

// ---- XML tokens -----------------------------------------------------------
// A token reader over one XML text, on the XML scanner of the environment.
// One thread at a time per reader.
void *brv_xml_reader_create(void);
void brv_xml_reader_free(void *reader);
// Copies the text and starts over at its first line.
int brv_xml_reader_set_text(void *reader, const char *text, size_t length);
// The next token: a construct continued over several lines comes whole,
// lines joined with CR LF. 1 with the token (valid until the next call),
// 0 at the end of the input, BRV_ERROR on failure.
int brv_xml_reader_next(void *reader, const char **token, size_t *length);
// The zero-based index and the text of the current line.
int brv_xml_reader_line(void *reader, int *index, const char **text, size_t *length);

// ---- PDF writer and device graphics (runtime/render) ---------------------
// Process-wide settings of the PDF writer: the folder put before an output
// file name without one, and the charset of the texts handed to it.
int brv_pdf_set_default_folder(const char *folder, size_t length);
int brv_pdf_set_source_charset(const char *charset, size_t length);
// A document and its page; one thread at a time per document. Every
// coordinate and size is in the document's units (0 points, 1 tenths of a
// millimetre, the default), origin at the top left.
void *brv_pdf_create(void);
void brv_pdf_free(void *document);
int brv_pdf_set_units(void *document, int units);
int brv_pdf_set_page_size(void *document, int32_t width, int32_t height);
int brv_pdf_get_page_size(void *document, int32_t *width, int32_t *height);
int brv_pdf_set_file_name(void *document, const char *name, size_t length);
// The full name written to (with the default folder put in front).
int brv_pdf_file_name(void *document, char **out, size_t *outLength);
// 1: output collected in memory (brv_pdf_output), no file; 0: a file.
int brv_pdf_set_memory_output(void *document, int memory);
// Information texts: 0 title, 1 subject, 2 author, 3 keywords.
int brv_pdf_set_info(void *document, int which, const char *text, size_t length);
int brv_pdf_set_embed_fonts(void *document, int embed);
// 0 ASCII85 only, 1 zlib then ASCII85 (the default).
int brv_pdf_set_compression(void *document, int compression);
// "File locked: %s" / "Can't open file: %s" leave the document usable with
// another file name.
int brv_pdf_begin(void *document);
int brv_pdf_new_page(void *document);
// The first count pages (drawn so far) stand in the page tree in this
// order: order[i] is the drawing index of the page put in place i. Other
// pages follow in the order drawn. BRV_ERROR unless order lists 0 ..
// count - 1 once each.
int brv_pdf_set_page_order(void *document, const int32_t *order, int count);
int brv_pdf_end(void *document);
// The bytes of a memory document after brv_pdf_end.
int brv_pdf_output(void *document, char **out, size_t *outLength);
// Drawing state. Colours are 0x00BBGGRR, negative values system colours.
// Pen style 0 solid, 5 none, other dashed; brush style 0 solid, 1 none;
// font style bits 1 bold, 2 italic, 4 underline, 8 strike-out. A font face
// that is not installed (nor one of the standard faces) is replaced by the
// default face, "Arial", and brv_pdf_set_font answers 1.
int brv_pdf_set_pen(void *document, int32_t color, int32_t width, int32_t style);
int brv_pdf_set_brush(void *document, int32_t color, int32_t style);
int brv_pdf_set_font(void *document, const char *name, size_t length, int32_t size, int32_t color, int32_t style);
int brv_pdf_fill_rect(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom);
int brv_pdf_rectangle(void *document, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
int brv_pdf_clip_rect(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom);
int brv_pdf_unclip(void *document);
int brv_pdf_move_to(void *document, int32_t x, int32_t y);
int brv_pdf_line_to(void *document, int32_t x, int32_t y);
// points: x, y pairs, count of them.
int brv_pdf_polyline(void *document, const int32_t *points, int count);
int brv_pdf_text_out(void *document, int32_t x, int32_t y, const char *text, size_t length);
// Alignments 0 top/left, 1 bottom/right, 2 centre.
int brv_pdf_text_rect(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom, const char *text,
                      size_t length, int horizontal, int vertical, int wrap, int clip);
// The graphic scaled into the box keeping its proportions; an empty graphic
// draws nothing.
int brv_pdf_draw_image(void *document, int32_t left, int32_t top, int32_t right, int32_t bottom, void *graphic);
// Measures in document units with the current font: 0 text width, 1 text
// height, 2 ascent, 3 wrapped height for the width (wrap on), 4 the height of
// its lines unwrapped.
int brv_pdf_measure(void *document, int what, const char *text, size_t length, int32_t width, int32_t *value);
// A picture decoded from BMP, JPEG, GIF or PNG bytes ("bmp", "jpg", "gif",
// "png"); data that does not decode leaves it empty (brv_graphic_info gives
// width and height 0). A picture claiming more pixels than the limit or than
// its data can hold is refused with an error and stays empty.
void *brv_graphic_create(void);
void brv_graphic_free(void *graphic);
int brv_graphic_load(void *graphic, const void *data, size_t length, const char *type, size_t typeLength);
int brv_graphic_info(void *graphic, int32_t *width, int32_t *height, int *hasAlpha);
// "bmp", "jpg", "gif", "png" or an empty text from the data's first bytes.
int brv_detect_image_type(const void *data, size_t length, char **out, size_t *outLength);

// ---- Application catalog (resource file) ----------------------------------
// Reads the resource file (".Bvr") into a new catalog: every record within
// its own bytes; a missing or damaged file answers BRV_ERROR with a message
// naming the record and the byte offset, and no catalog is made. loadTime
// stamps the resources; debugRun picks the browser-constant modules kept.
// The file stays mapped until brv_catalog_free. Loading runs on one thread;
// afterwards the look-ups may come from any thread.
int brv_catalog_load(const char *path, size_t length, double loadTime, int debugRun, void **catalog);
void brv_catalog_free(void *catalog);
// Every record as text lines (the dump tool's listing).
int brv_catalog_describe(void *catalog, char **out, size_t *outLength);
// A resource by name (slashes read as backslashes, one leading backslash
// ignored, case ignored): 1 with its bytes in the mapped file and its type
// text (freed by brv_free), 0 when there is none.
int brv_catalog_find_resource(void *catalog, const char *name, size_t length, const char **data,
                              size_t *size, char **type, size_t *typeLength);
// The page a request path ("/shop/item/12") matches, by the pages' URL
// patterns, the longest page name winning among several: 1 with the page
// name on the first line and one "name=value" line per parameter (lines end
// with LF), 0 when no page matches.
int brv_catalog_match_page(void *catalog, const char *path, size_t length, char **out, size_t *outLength);
// A form (report 0) or a report (report 1) by name (case ignored): 1 with
// "Name=", "ConnectorID=", "DataConnectorID=", "DescriptionName=",
// "AllowServerCaching=", "ServerCacheFreq=", "BrowserCacheStyle=" (as held:
// 1 cache, 2 do not cache, 0 automatic), "CacheMode=" (0 none, 1 private,
// 2 public) lines, ten "Group=" lines (field expression, sort order, header
// and footer flag, keep-together, SQL expression), "Expression1=" and
// "Expression2=" lines, and "Parameter=" lines (category, name, value, two
// definition texts); tab-separated, line breaks and tabs inside values read
// as blanks. 0 when there is none.
int brv_catalog_document(void *catalog, int report, const char *name, size_t length, char **out, size_t *outLength);
// A page by name (case ignored): 1 with "Name=", "State=", "Params=",
// "WebDocName=", "Title=", "Description=", "ContentWidth=" lines and one
// "Subform=" line per sub-form of its state (form, qualifier, sub-form path
// and parameter text separated by tabs); line breaks and tabs inside values
// read as blanks. 0 when there is no such page.
int brv_catalog_page(void *catalog, const char *name, size_t length, char **out, size_t *outLength);
// A module record by name (case ignored): 1 with its kind (1: the browser
// module of a page), 0 when there is none.
int brv_catalog_module_kind(void *catalog, const char *name, size_t length, int32_t *kind);
// The browser constants of the script modules kept for this run: per module
// a line "M", name, declaration offset and length, then one line "C",
// constant name, script variable name per constant (tab-separated, lines
// end with LF; tabs and line breaks inside names read as blanks).
int brv_catalog_browser_constants(void *catalog, char **out, size_t *outLength);
// A table by name, or with bySQLName by its SQL name (case ignored): 1 with
// "Name=" and "SQLName=" lines and one "Field=" line per field (name, SQL
// name, key flag, stored-in-database flag, blob folder, data type, browser
// cache style, server-caching flag and server cache time in seconds,
// separated by tabs; flags 0 or 1); line breaks and tabs inside values read as blanks. 0 when
// there is no such table.
int brv_catalog_table(void *catalog, int bySQLName, const char *name, size_t length, char **out, size_t *outLength);
// A global setting by its catalog name (Title, VappType, HTTPPort,
// UseCompression, CertificateFile, ...) as text; BRV_ERROR for an unknown name.
// MainModuleUnits and Locales give one name per line (LF); "Background.Color",
// "Background.ImageEffectHeight" and "Background." + CustomImage, TextureImage
// or GlareImage + "." + FileName, RepeatStyle, XPos, YPos or Transparency the
// page background; "Theme:" + a theme's name its value lines (name, value,
// ...; empty for an unknown theme).
int brv_catalog_setting(void *catalog, const char *name, size_t length, char **out, size_t *outLength);
// A document's image bundle record ("ImageBundle_" + document + ".dat"), as
// the build wrote it: "Document=" and the name, then per image a line
// "Image=" with ImageName, RuntimeState, SliceName, FileName, Theme,
// ImageRepeat, the four offsets, Width, Height, BackColor, BundleOffsetX,
// BundleOffsetY, BorderWidth, BundleFileName, UseBackground, UseText and
// BackgroundPosition joined by tabs (tabs and line breaks in texts read as
// blanks). A record that ends early answers BRV_ERROR naming the byte.
int brv_image_bundle_decode(const void *data, size_t length, char **out, size_t *outLength);
// A resource file written from the JSON description of an application;
// baseFolder resolves the resources' "File" entries, which must lie inside it.
int brv_resource_file_from_json(const char *json, size_t length, const char *baseFolder, size_t folderLength,
                                char **out, size_t *outLength);

// ---- HTTP host --------------------------------------------------------------
// The web server of a built application. The epoll threads of the host
// accept connections and read request heads and the first body bytes
// (the preread part); the caller's worker threads take whole requests with
// brv_http_next, answer them and end each with brv_http_finish. Idle
// keep-alive connections cost no worker, and no worker waits for a client
// that reads slowly or not at all: what the socket does not take at once is
// queued on the connection and written by the epoll thread, which reads no
// further request of that connection until its answers have gone out.
int brv_http_create(void **host);
// Options by name, before brv_http_start: "address" (an IP address, default
// 0.0.0.0), "port" (0: a free port), "certificate" and "key" (PEM files; both
// set: HTTPS), "access_log" and "error_log" (files appended to),
// "max_head_bytes" (request line and headers, default 16384; longer: 431),
// "preread_bytes" (default 49152), "head_timeout_ms" (a head and its preread
// part, default 30000; later: 408), "idle_timeout_ms" (keep-alive, default
// 15000), "io_timeout_ms" (a worker's read, or a queued answer that makes
// no progress, default 30000), "max_connections" (default: the open-file
// limit less 64), "max_pending_bytes" (the answer bytes queued on one
// connection beyond which the writing worker waits, default 4 MiB),
// "event_threads" (the epoll threads, default half the processors),
// "log_rotate_bytes" (a log that reaches this size is renamed to name.1,
// the older ones to name.2 and on; 0, the default, never rotates) and
// "log_keep" (the renamed logs kept, default 5).
int brv_http_option(void *host, const char *name, size_t nameLength, const char *value, size_t valueLength);
// Listens and starts the epoll thread. Ignores SIGPIPE for the process.
int brv_http_start(void *host);
// The port listened on (the one chosen when the option was 0).
int brv_http_port(void *host);
// Stops accepting and wakes every brv_http_next; requests held by workers
// are still answered.
void brv_http_stop(void *host);
// Waits for the requests still held, then frees the host.
void brv_http_free(void *host);
// Waits for the next request: 1 with the request, 0 once the host stops.
int brv_http_next(void *host, void **request);
// Texts of a request, valid until brv_http_finish.
enum {
  BRV_HTTP_METHOD,
  BRV_HTTP_URL,    // the path, escapes decoded
  BRV_HTTP_QUERY,  // after "?", as sent
  BRV_HTTP_TARGET, // the request line's target, as sent
  BRV_HTTP_VERSION,
  BRV_HTTP_PEER
};
int brv_http_request_text(void *request, int which, const char **text, size_t *length);
// A CGI-style variable (REQUEST_METHOD, QUERY_STRING, PATH_INFO, URL,
// SERVER_NAME, SERVER_PORT, SERVER_PORT_SECURE, HTTPS, REMOTE_ADDR,
// CONTENT_LENGTH, CONTENT_TYPE, ALL_HTTP, HTTP_<header> ...): 1 with its
// text, 0 with an empty text when the request has none.
int brv_http_server_variable(void *request, const char *name, size_t length, char **out, size_t *outLength);
// The preread part of the body (valid until brv_http_finish) and the
// declared length of the whole body.
int brv_http_content(void *request, const char **data, size_t *length, int64_t *total);
// The next body bytes after the preread part; *got is 0 at the end of the
// body. A client that sends nothing within the I/O time limit fails the call.
int brv_http_read_client(void *request, void *buffer, size_t size, size_t *got);
// The status and the header lines (name ": " value, separated by line ends);
// reason may be empty (the standard text). Once per request. The host sets
// Content-Length or chunked framing, Date and Connection itself.
int brv_http_send_headers(void *request, int status, const char *reason, size_t reasonLength, const char *headers,
                          size_t headersLength);
// Body bytes; kept until brv_http_flush, a large amount, or the end.
int brv_http_write_client(void *request, const void *data, size_t length);
// Puts the headers and the body so far on the wire; later bytes follow as
// chunks unless the headers gave a Content-Length.
int brv_http_flush(void *request);
// The HTTP client: POSTs body to an http or https url (no redirects,
// certificates checked) with the header lines (one a line), within
// timeoutMs (60 s when 0); the status, its reason text and the answer
// (both freed with brv_free). A failed exchange answers BRV_ERROR.
int brv_http_client_post(const char *url, size_t urlLength, const char *headers, size_t headersLength,
                         const void *body, size_t bodyLength, int timeoutMs, int *status, char **reason,
                         size_t *reasonLength, char **answer, size_t *answerLength);
// The same as a GET.
int brv_http_client_get(const char *url, size_t urlLength, const char *headers, size_t headersLength, int timeoutMs,
                        int *status, char **reason, size_t *reasonLength, char **answer, size_t *answerLength);
// A text appended to the request's access-log line.
int brv_http_set_log_data(void *request, const char *text, size_t length);
// Ends the answer, writes the access-log line and frees the request; the
// connection goes back to wait for its next request or is closed.
void brv_http_finish(void *request);

// ---- Database engine (Firebird) -------------------------------------------------
// Handles are opaque; a connection, its statements and transactions are used
// by one thread at a time. Freeing or disconnecting a connection lets go of
// the statements and transactions made on it: their later calls fail.
typedef struct brv_db_connection brv_db_connection;
typedef struct brv_db_transaction brv_db_transaction;
typedef struct brv_db_statement brv_db_statement;

// Firebird root, lock and temporary folders of the embedded engine; call
// before the first connection (empty root: the environment's settings stay).
int brv_db_use_engine_folders(const char *root, size_t rootLength, const char *lock, size_t lockLength,
                              const char *temp, size_t tempLength);
// A connection to database (a path for the embedded engine, "host:path" for
// a server): an idle pooled one of the same settings that still answers, or
// a new attachment. charset empty: the client's default.
int brv_db_connect(const char *database, size_t databaseLength, const char *user, size_t userLength,
                   const char *password, size_t passwordLength, const char *charset, size_t charsetLength,
                   brv_db_connection **connection);
// pooled 1: the attachment waits in the pool for the next brv_db_connect of
// the same settings; 0: it is closed. The handle is gone either way.
int brv_db_disconnect(brv_db_connection *connection, int pooled);
// Idle connections in the pool; brv_db_pool_clear closes them all.
int brv_db_pool_idle_count(void);
void brv_db_pool_clear(void);

// isolation 0 read committed, 1 consistency (table stability), 2 concurrency
// (snapshot).
int brv_db_transaction_create(brv_db_connection *connection, int isolation, brv_db_transaction **transaction);
// Starting an active transaction fails.
int brv_db_transaction_start(brv_db_transaction *transaction);
int brv_db_transaction_commit(brv_db_transaction *transaction);
int brv_db_transaction_rollback(brv_db_transaction *transaction);
// 1 active, 0 not.
int brv_db_transaction_active(brv_db_transaction *transaction);
void brv_db_transaction_free(brv_db_transaction *transaction);

// A statement (not prepared yet). A text holding a NUL byte is refused.
int brv_db_statement_create(brv_db_connection *connection, const char *sql, size_t length,
                            brv_db_statement **statement);
int brv_db_statement_set_sql(brv_db_statement *statement, const char *sql, size_t length);
// transaction NULL: the connection's default one (read committed, changes
// committed as each statement has run). Unprepares the statement.
int brv_db_statement_set_transaction(brv_db_statement *statement, brv_db_transaction *transaction);
// readOnly 1: without an explicit transaction the statement runs in the
// connection's read-only read committed transaction, which stays open
// while the connection lives (in the pool too); 0: the default one.
// Unprepares the statement.
int brv_db_statement_set_read_only(brv_db_statement *statement, int readOnly);
int brv_db_statement_prepare(brv_db_statement *statement);
int brv_db_statement_unprepare(brv_db_statement *statement);
// 1 prepared, 0 not.
int brv_db_statement_prepared(brv_db_statement *statement);
// 1 when the prepared statement gives rows.
int brv_db_statement_is_select(brv_db_statement *statement);
// Prepares when needed and runs: a select opens its cursor.
int brv_db_statement_execute(brv_db_statement *statement);
// 1 a row, 0 the end (the cursor is closed), BRV_ERROR.
int brv_db_statement_fetch(brv_db_statement *statement);
int brv_db_statement_close(brv_db_statement *statement);
// Rows fetched since the cursor opened.
int64_t brv_db_statement_fetched(brv_db_statement *statement);
void brv_db_statement_free(brv_db_statement *statement);

// Columns (param 0) or parameters (param 1) of a prepared statement.
int brv_db_column_count(brv_db_statement *statement, int param);
// which 0 name, 1 alias, 2 table; the text lives as long as the preparation.
int brv_db_column_name(brv_db_statement *statement, int param, int index, int which, const char **text,
                       size_t *length);
// The client type code (nullable bit kept), sub type, scale, length,
// character set id, and the attribute bits: 0x1 numeric, 0x2 date-time,
// 0x4 decimal, 0x8 scaled, 0x10 blob, 0x20 text blob, 0x40 timestamp,
// 0x80 time, 0x100 date.
int brv_db_column_info(brv_db_statement *statement, int param, int index, int *sqlType, int *subType, int *scale,
                       int *length, int *charset, int *flags);

// Values of the current row. 1 null, 0 not, BRV_ERROR.
int brv_db_get_null(brv_db_statement *statement, int index);
// The text lives until the next text or fetch of the same statement; it
// ends with no null character.
int brv_db_get_text(brv_db_statement *statement, int index, const char **text, size_t *length);
int brv_db_get_int64(brv_db_statement *statement, int index, int64_t *value);
int brv_db_get_double(brv_db_statement *statement, int index, double *value);
int brv_db_get_date_time(brv_db_statement *statement, int index, double *value);
// The blob's bytes, freed with brv_free.
int brv_db_get_blob(brv_db_statement *statement, int index, char **bytes, size_t *length);

// Parameter values (0 first), kept between executions.
int brv_db_set_null(brv_db_statement *statement, int index);
int brv_db_set_text(brv_db_statement *statement, int index, const char *text, size_t length);
int brv_db_set_int64(brv_db_statement *statement, int index, int64_t value);
int brv_db_set_double(brv_db_statement *statement, int index, double value);
int brv_db_set_date_time(brv_db_statement *statement, int index, double value);
int brv_db_set_blob(brv_db_statement *statement, int index, const void *bytes, size_t length);

// The SQL monitor: while enabled, every traced step of the engine in the
// selected groups (bits: 0x1 connection, 0x2 transaction, 0x4 statement,
// 0x8 row, 0x10 blob, ...; statement steps 0x1 allocate, 0x2 prepare,
// 0x4 describe, 0x8 statement info, 0x10 execute, ...) goes to the
// environment as "SQL~$!@$^" and the text, whatever its length.
void brv_db_monitor_set(int enabled, uint32_t groups, uint32_t statementGroups);

// Firebird's day numbering (days from 1858-11-17) of a date-time and back,
// through the client library; brv_db_day_of_week: 1 Sunday ... 7 Saturday.
int32_t brv_db_encode_date(double dateTime);
double brv_db_decode_date(int32_t days);
int brv_db_day_of_week(double dateTime);

// The system SQL of the catalog's query of that name (ASCII case ignored):
// 1 found (freed with brv_free), 0 no such query.
int brv_db_query_system_sql(void *catalog, const char *name, size_t length, char **sql, size_t *sqlLength);
// The full path of a file blob's stored path under folder, freed with
// brv_free; absolute paths, ".." and symbolic links are refused.
int brv_db_blob_file_path(const char *folder, size_t folderLength, const char *storedPath, size_t storedLength,
                          char **path, size_t *pathLength);

#ifdef __cplusplus
}
#endif
