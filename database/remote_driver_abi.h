/*
 * The boundary between the environment and a remote driver library: a
 * shared library that serves an outside data source to the database layer.
 *
 * A library exports one function, CreateRemoteDBConnection (see the end of
 * this header), that makes a connection object. Every object that crosses
 * the boundary is a struct whose first member points at a table of
 * functions; the table starts with add_ref and release and continues with
 * the object's methods in the order given here. Slots marked "reserved" are
 * never called by the environment; a library may leave them NULL.
 *
 * Conventions:
 * - Every function takes the object itself as its first argument.
 * - Reference counts: the host holds one reference to each object it keeps
 *   and releases it when it lets go. An object handed out through an out
 *   argument arrives with one reference for the host.
 * - Texts are UTF-8. A text the host passes in is NUL-terminated and lives
 *   for the call only. A text the library hands out is a brv_text whose
 *   free_text the host calls once on its data when done with it; the host
 *   refuses a text longer than BRV_REMOTE_TEXT_LIMIT bytes or that is not
 *   valid UTF-8.
 * - Values are brv_variant. A value the library hands out (BRV_VT_TEXT,
 *   BRV_VT_BYTES) carries its bytes in a brv_text freed the same way;
 *   BRV_VT_ARRAY only ever goes from the host to the library.
 * - An operation that can fail returns false and fills its error text.
 * - Counts and indexes are int32_t, indexes from 0. Flags are bool.
 * - Every call comes on the host's calling thread, one at a time.
 *
 * This header is plain C so that a library may be written in C or C++.
 */
#ifndef BRAVEL_REMOTE_DRIVER_ABI_H
#define BRAVEL_REMOTE_DRIVER_ABI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define BRV_REMOTE_TEXT_LIMIT (16u * 1024u * 1024u)

/* A text handed out by the library. data may be NULL for an empty text. */
typedef struct brv_text {
  char *data;
  uint32_t length; /* bytes, without a terminating NUL */
  void (*free_text)(char *data);
} brv_text;

enum brv_variant_kind {
  BRV_VT_NULL = 0,
  BRV_VT_BOOL = 1,
  BRV_VT_INT = 2,   /* integer */
  BRV_VT_REAL = 3,  /* real */
  BRV_VT_TEXT = 4,  /* text: UTF-8 */
  BRV_VT_BYTES = 5, /* text: any bytes */
  BRV_VT_ARRAY = 6  /* items, count: host to library only */
};

typedef struct brv_variant {
  int32_t kind;
  bool boolean;
  int64_t integer;
  double real;
  brv_text text;
  const struct brv_variant *items;
  int32_t count;
} brv_variant;

/* Ordinals of the enumerations that cross. */
enum brv_get_mode { BRV_GET_CURRENT = 0, BRV_GET_NEXT = 1, BRV_GET_PRIOR = 2 };
enum brv_get_result { BRV_GET_OK = 0, BRV_GET_BOF = 1, BRV_GET_EOF = 2, BRV_GET_ERROR = 3 };
enum brv_bookmark_flag { BRV_BM_CURRENT = 0, BRV_BM_BOF = 1, BRV_BM_EOF = 2, BRV_BM_INSERTED = 3 };
enum brv_blob_mode { BRV_BLOB_READ = 0, BRV_BLOB_WRITE = 1, BRV_BLOB_READ_WRITE = 2 };
enum brv_update_status {
  BRV_US_UNMODIFIED = 0,
  BRV_US_MODIFIED = 1,
  BRV_US_INSERTED = 2,
  BRV_US_DELETED = 3
};
/* Attributes of a data-set field, by index. */
enum brv_field_attribute {
  BRV_FA_HIDDEN_COLUMN = 0,
  BRV_FA_READ_ONLY = 1,
  BRV_FA_REQUIRED = 2,
  BRV_FA_LINK = 3,
  BRV_FA_UNNAMED = 4,
  BRV_FA_FIXED = 5
};
/* Data types of data-set fields. */
enum brv_field_type {
  BRV_FT_UNKNOWN = 0,
  BRV_FT_STRING = 1,
  BRV_FT_SMALLINT = 2,
  BRV_FT_INTEGER = 3,
  BRV_FT_WORD = 4,
  BRV_FT_BOOLEAN = 5,
  BRV_FT_FLOAT = 6,
  BRV_FT_CURRENCY = 7,
  BRV_FT_BCD = 8,
  BRV_FT_DATE = 9,
  BRV_FT_TIME = 10,
  BRV_FT_DATETIME = 11,
  BRV_FT_BYTES = 12,
  BRV_FT_VARBYTES = 13,
  BRV_FT_AUTOINC = 14,
  BRV_FT_BLOB = 15,
  BRV_FT_MEMO = 16,
  BRV_FT_LARGEINT = 25
};

typedef struct brv_remote_connection brv_remote_connection;
typedef struct brv_remote_table_info brv_remote_table_info;
typedef struct brv_remote_field_info brv_remote_field_info;
typedef struct brv_remote_index_info brv_remote_index_info;
typedef struct brv_remote_data_types brv_remote_data_types;
typedef struct brv_remote_data_type brv_remote_data_type;
typedef struct brv_remote_dataset brv_remote_dataset;
typedef struct brv_remote_field_def brv_remote_field_def;
typedef struct brv_remote_blob_stream brv_remote_blob_stream;

/* ---- The connection object ---------------------------------------------- */

typedef struct brv_remote_connection_vtbl {
  uint32_t (*add_ref)(brv_remote_connection *self);
  uint32_t (*release)(brv_remote_connection *self);
  /* 1 */ void (*get_dbms_name)(brv_remote_connection *self, brv_text *name);
  /* 2 */ void (*get_identifier_quote)(brv_remote_connection *self, brv_text *quote);
  /* 3: one name a line; tables false asks for queries */
  void (*get_object_names)(brv_remote_connection *self, bool tables, bool user_objects, bool system_objects,
                           bool flag4, brv_text *names);
  /* 4: *types may come back NULL */
  void (*get_data_types)(brv_remote_connection *self, brv_remote_data_types **types);
  /* 5: *info may come back NULL */
  void (*get_table_info)(brv_remote_connection *self, const char *table_name, brv_remote_table_info **info);
  /* 6 */ void (*reserved_6)(void);
  /* 7: kind 0 table, 1 query, 2 the library's third kind; name is quoted */
  void (*open_data_set)(brv_remote_connection *self, uint8_t kind, const char *sql, const char *name,
                        brv_remote_dataset **data_set);
  /* 8 */ bool (*connect)(brv_remote_connection *self, brv_text *error);
  /* 9 */ bool (*disconnect)(brv_remote_connection *self, brv_text *error);
  /* 10: string quotes are characters, 0 for none */
  void (*get_sql_syntax)(brv_remote_connection *self, brv_text *identifier_open, brv_text *identifier_close,
                         brv_text *alt_identifier_open, brv_text *alt_identifier_close, uint16_t *string_quote1,
                         uint16_t *string_quote2, uint16_t *string_quote3);
  /* 11: NULL when the library cannot describe queries */
  void (*get_query_info)(brv_remote_connection *self, const char *sql, brv_remote_table_info **info);
} brv_remote_connection_vtbl;

struct brv_remote_connection {
  const brv_remote_connection_vtbl *vtbl;
};

/* ---- Table and query descriptions --------------------------------------- */

typedef struct brv_remote_table_info_vtbl {
  uint32_t (*add_ref)(brv_remote_table_info *self);
  uint32_t (*release)(brv_remote_table_info *self);
  /* 1 */ void (*reserved_1)(void);
  /* 2 */ int32_t (*get_field_count)(brv_remote_table_info *self);
  /* 3: indexes of a table, referenced tables of a query */
  int32_t (*get_item_count)(brv_remote_table_info *self);
  /* 4 */ void (*get_field)(brv_remote_table_info *self, int32_t index, brv_remote_field_info **field);
  /* 5 */ void (*get_item)(brv_remote_table_info *self, int32_t index, brv_remote_index_info **item);
} brv_remote_table_info_vtbl;

struct brv_remote_table_info {
  const brv_remote_table_info_vtbl *vtbl;
};

typedef struct brv_remote_field_info_vtbl {
  uint32_t (*add_ref)(brv_remote_field_info *self);
  uint32_t (*release)(brv_remote_field_info *self);
  /* 1 */ void (*get_name)(brv_remote_field_info *self, brv_text *name);
  /* 2 */ int32_t (*get_size)(brv_remote_field_info *self);
  /* 3 */ int32_t (*get_position)(brv_remote_field_info *self);
  /* 4 */ bool (*get_nullable)(brv_remote_field_info *self);
  /* 5 */ int32_t (*get_precision)(brv_remote_field_info *self);
  /* 6 */ int32_t (*get_scale)(brv_remote_field_info *self);
  /* 7 */ bool (*get_auto_increment)(brv_remote_field_info *self);
  /* 8 */ int32_t (*get_type_code)(brv_remote_field_info *self);
  /* 9 */ void (*reserved_9)(void);
  /* 10 */ void (*get_type_name)(brv_remote_field_info *self, brv_text *name);
} brv_remote_field_info_vtbl;

struct brv_remote_field_info {
  const brv_remote_field_info_vtbl *vtbl;
};

/* One index of one field, or one table a query reads (then only get_name). */
typedef struct brv_remote_index_info_vtbl {
  uint32_t (*add_ref)(brv_remote_index_info *self);
  uint32_t (*release)(brv_remote_index_info *self);
  /* 1 */ void (*get_name)(brv_remote_index_info *self, brv_text *name);
  /* 2 */ void (*get_field_name)(brv_remote_index_info *self, brv_text *name);
  /* 3 */ bool (*get_ascending)(brv_remote_index_info *self);
  /* 4 */ bool (*get_unique)(brv_remote_index_info *self);
  /* 5 */ bool (*get_primary)(brv_remote_index_info *self);
} brv_remote_index_info_vtbl;

struct brv_remote_index_info {
  const brv_remote_index_info_vtbl *vtbl;
};

/* ---- Data types --------------------------------------------------------- */

typedef struct brv_remote_data_types_vtbl {
  uint32_t (*add_ref)(brv_remote_data_types *self);
  uint32_t (*release)(brv_remote_data_types *self);
  /* 1: the field kind of a type code and sub type */
  uint8_t (*get_field_kind)(brv_remote_data_types *self, int32_t type_code, int32_t sub_type);
  /* 2 */ int32_t (*get_count)(brv_remote_data_types *self);
  /* 3 */ void (*get_type)(brv_remote_data_types *self, int32_t index, brv_remote_data_type **type);
} brv_remote_data_types_vtbl;

struct brv_remote_data_types {
  const brv_remote_data_types_vtbl *vtbl;
};

typedef struct brv_remote_data_type_vtbl {
  uint32_t (*add_ref)(brv_remote_data_type *self);
  uint32_t (*release)(brv_remote_data_type *self);
  /* 1 */ void (*get_name)(brv_remote_data_type *self, brv_text *name);
  /* 2 */ int32_t (*get_code)(brv_remote_data_type *self);
  /* 3: the type's conversion group */
  int32_t (*get_group)(brv_remote_data_type *self);
} brv_remote_data_type_vtbl;

struct brv_remote_data_type {
  const brv_remote_data_type_vtbl *vtbl;
};

/* ---- Data sets ------------------------------------------------------------
 * Record buffers and bookmarks are memory of the library; the host only
 * passes them along. A bookmark's data is get_bookmark_size bytes that the
 * host keeps in memory of its own. active is the host's active record
 * buffer at the time of the call.
 */

typedef struct brv_remote_dataset_vtbl {
  uint32_t (*add_ref)(brv_remote_dataset *self);
  uint32_t (*release)(brv_remote_dataset *self);
  /* 1 */ bool (*on_new_record)(brv_remote_dataset *self, brv_text *error);
  /* 2 */ bool (*add_record)(brv_remote_dataset *self, void *active, void *buffer, bool append, brv_text *error);
  /* 3 */ bool (*delete_record)(brv_remote_dataset *self, void *active, brv_text *error);
  /* 4 */ bool (*post)(brv_remote_dataset *self, void *active, brv_text *error);
  /* 5 */ bool (*cancel)(brv_remote_dataset *self, void *active, brv_text *error);
  /* 6 */ bool (*edit)(brv_remote_dataset *self, void *active, brv_text *error);
  /* 7 */ bool (*insert)(brv_remote_dataset *self, void *active, brv_text *error);
  /* 8 */ bool (*first)(brv_remote_dataset *self, bool in_editing, brv_text *error);
  /* 9 */ bool (*last)(brv_remote_dataset *self, bool in_editing, brv_text *error);
  /* 10 */ bool (*init_field_defs)(brv_remote_dataset *self, brv_text *error);
  /* 11 */ bool (*handle_exception)(brv_remote_dataset *self, brv_text *error);
  /* 12 */ bool (*set_to_record)(brv_remote_dataset *self, void *buffer, brv_text *error);
  /* 13 */ bool (*set_field_data_native)(brv_remote_dataset *self, const char *field_name, void *active,
                                         const brv_variant *value, bool native_format, brv_text *error);
  /* 14 */ bool (*set_field_data)(brv_remote_dataset *self, const char *field_name, void *active,
                                  const brv_variant *value, brv_text *error);
  /* 15 */ bool (*close_blob)(brv_remote_dataset *self, const char *field_name, brv_text *error);
  /* 16: a brv_get_result */
  int32_t (*get_record)(brv_remote_dataset *self, void *buffer, int32_t get_mode, bool do_check);
  /* 17 */ int32_t (*get_record_size)(brv_remote_dataset *self);
  /* 18 */ void *(*alloc_record_buffer)(brv_remote_dataset *self);
  /* 19: frees *buffer and sets it NULL */
  void (*free_record_buffer)(brv_remote_dataset *self, void **buffer);
  /* 20 */ bool (*check_field_compatibility)(brv_remote_dataset *self, const char *field_name,
                                             const char *field_def_name, brv_text *error);
  /* 21 */ bool (*clear_calc_fields)(brv_remote_dataset *self, void *buffer, brv_text *error);
  /* 22 */ bool (*open)(brv_remote_dataset *self, brv_text *error);
  /* 23 */ bool (*close)(brv_remote_dataset *self, brv_text *error);
  /* 24 */ bool (*init_record)(brv_remote_dataset *self, void *buffer, brv_text *error);
  /* 25 */ bool (*goto_bookmark)(brv_remote_dataset *self, const void *bookmark, brv_text *error);
  /* 26 */ bool (*refresh)(brv_remote_dataset *self, brv_text *error);
  /* 27: writes get_bookmark_size bytes to data */
  void (*get_bookmark_data)(brv_remote_dataset *self, void *buffer, void *data);
  /* 28: a brv_bookmark_flag */
  int32_t (*get_bookmark_flag)(brv_remote_dataset *self, void *buffer);
  /* 29 */ void (*set_bookmark_flag)(brv_remote_dataset *self, void *buffer, int32_t flag);
  /* 30 */ void (*set_bookmark_data)(brv_remote_dataset *self, void *buffer, const void *data);
  /* 31 */ bool (*find_record)(brv_remote_dataset *self, bool restart, bool go_forward);
  /* 32 */ bool (*set_filtered)(brv_remote_dataset *self, bool value, brv_text *error);
  /* 33 */ bool (*set_filter)(brv_remote_dataset *self, const char *text, brv_text *error);
  /* 34 */ bool (*prepare_params)(brv_remote_dataset *self, brv_text *error);
  /* 35 */ int32_t (*get_param_count)(brv_remote_dataset *self);
  /* 36 */ void (*get_param_name)(brv_remote_dataset *self, int32_t index, brv_text *name);
  /* 37 */ void (*reserved_37)(void);
  /* 38 */ void (*set_param_value)(brv_remote_dataset *self, int32_t index, const brv_variant *value);
  /* 39 */ bool (*get_can_modify)(brv_remote_dataset *self);
  /* 40 */ void (*reserved_40)(void);
  /* 41 */ int32_t (*get_record_count)(brv_remote_dataset *self);
  /* 42 */ bool (*set_rec_no)(brv_remote_dataset *self, int32_t value, brv_text *error);
  /* 43 */ bool (*is_cursor_open)(brv_remote_dataset *self);
  /* 44 */ bool (*get_modified)(brv_remote_dataset *self);
  /* 45 */ bool (*locate)(brv_remote_dataset *self, const char *key_fields, const brv_variant *key_values,
                          bool case_insensitive, bool partial_key);
  /* 46 */ void (*lookup)(brv_remote_dataset *self, const char *key_fields, const brv_variant *key_values,
                          const char *result_fields, brv_variant *result);
  /* 47 */ bool (*is_sequenced)(brv_remote_dataset *self);
  /* 48: the text is ignored */
  void (*shutdown)(brv_remote_dataset *self, brv_text *text);
  /* 49 */ int32_t (*compare_bookmarks)(brv_remote_dataset *self, const void *bookmark1, const void *bookmark2);
  /* 50 */ bool (*bookmark_valid)(brv_remote_dataset *self, const void *bookmark);
  /* 51: false for a NULL value */
  bool (*get_field_data)(brv_remote_dataset *self, const char *field_name, void *active, brv_variant *value);
  /* 52 */ bool (*get_field_data_native)(brv_remote_dataset *self, const char *field_name, void *active,
                                         brv_variant *value, bool native_format);
  /* 53: a brv_blob_mode; NULL when there is no blob */
  brv_remote_blob_stream *(*create_blob_stream)(brv_remote_dataset *self, const char *field_name, void *active,
                                                int32_t mode);
  /* 54: a brv_update_status */
  int32_t (*update_status)(brv_remote_dataset *self);
  /* 55: destination holds capacity bytes; answers the bytes written */
  int32_t (*translate)(brv_remote_dataset *self, const char *source, char *destination, int32_t capacity,
                       bool to_oem);
  /* 56 */ int32_t (*get_bookmark_size)(brv_remote_dataset *self);
  /* 57 */ int32_t (*get_field_count)(brv_remote_dataset *self);
  /* 58 */ void (*get_field_def)(brv_remote_dataset *self, int32_t index, brv_remote_field_def **field_def);
} brv_remote_dataset_vtbl;

struct brv_remote_dataset {
  const brv_remote_dataset_vtbl *vtbl;
};

typedef struct brv_remote_field_def_vtbl {
  uint32_t (*add_ref)(brv_remote_field_def *self);
  uint32_t (*release)(brv_remote_field_def *self);
  /* 1 */ void (*get_name)(brv_remote_field_def *self, brv_text *name);
  /* 2: a brv_field_attribute */
  bool (*has_attribute)(brv_remote_field_def *self, int32_t attribute);
  /* 3: a brv_field_type */
  int32_t (*get_data_type)(brv_remote_field_def *self);
  /* 4 */ int32_t (*get_precision)(brv_remote_field_def *self);
  /* 5 */ int32_t (*get_size)(brv_remote_field_def *self);
} brv_remote_field_def_vtbl;

struct brv_remote_field_def {
  const brv_remote_field_def_vtbl *vtbl;
};

/* A blob field's stream; not counted: the host destroys it once. Seek
 * origins: 0 from the beginning, 1 from the position, 2 from the end. */
typedef struct brv_remote_blob_stream_vtbl {
  void (*destroy)(brv_remote_blob_stream *self);
  /* 1 */ int64_t (*get_size)(brv_remote_blob_stream *self);
  /* 2 */ void (*set_size32)(brv_remote_blob_stream *self, int32_t size);
  /* 3 */ void (*set_size64)(brv_remote_blob_stream *self, int64_t size);
  /* 4 */ int32_t (*read)(brv_remote_blob_stream *self, void *buffer, int32_t count);
  /* 5 */ int32_t (*write)(brv_remote_blob_stream *self, const void *buffer, int32_t count);
  /* 6 */ int32_t (*seek32)(brv_remote_blob_stream *self, int32_t offset, uint16_t origin);
  /* 7 */ int64_t (*seek64)(brv_remote_blob_stream *self, int64_t offset, uint16_t origin);
} brv_remote_blob_stream_vtbl;

struct brv_remote_blob_stream {
  const brv_remote_blob_stream_vtbl *vtbl;
};

/* ---- The export ---------------------------------------------------------
 * Makes a connection object for the connection text
 *   DriverID="..",DBName="..",DBLocation="..",UserID="..",Password="..",
 *   DBMSName="..",Params=".."
 * (each value between double quotes, inner double quotes doubled). Leaves
 * *connection NULL when it cannot make one.
 */
#define BRV_REMOTE_FACTORY_NAME "CreateRemoteDBConnection"
typedef void (*brv_remote_factory)(brv_remote_connection **connection, const char *connection_text);

#ifdef __cplusplus
}
#endif

#endif /* BRAVEL_REMOTE_DRIVER_ABI_H */
