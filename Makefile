# PGXS build of the extension, beside the CMake build (CMakeLists.txt), for
# the tools that drive PGXS: Debian's pg_buildext, the PGXN client, and
#   make USE_PGXS=1 [PG_CONFIG=/path/to/pg_config]
#   make USE_PGXS=1 install [DESTDIR=...]
#   make USE_PGXS=1 installcheck
# It installs the same files as `cmake --install`: the library into
# pg_config --pkglibdir, the control file and every SQL script into
# pg_config --sharedir/extension. Sources, tests and benchmarks of the
# engines are CMake's alone; the library's sources are listed here and in
# the folders' CMakeLists.txt (the ctest test build_pgxs compares the two).
# `make -f /path/to/Makefile USE_PGXS=1` builds in the current folder.

srcdir_of_this_makefile := $(patsubst %/,%,$(dir $(firstword $(MAKEFILE_LIST))))

MODULE_big = quorvale_pg
OBJS = \
	common/diagnostics.o \
	rtf/common/hyperlink_instruction.o \
	rtf/converter/rtf_engine.o \
	rtf/converter/rtf_keywords.o \
	rtf/converter/rtf_reader_state.o \
	rtf/text/rtf_to_text.o \
	rtf/text/text_codepage.o \
	rtf/text/text_keywords.o \
	rtf/html/html_keywords.o \
	rtf/html/html_link.o \
	rtf/html/html_output.o \
	rtf/html/html_writer.o \
	rtf/html/rtf_to_html.o \
	rtf/info/info_collector.o \
	rtf/info/info_json.o \
	rtf/info/info_language.o \
	rtf/info/info_time.o \
	rtf/info/rtf_info.o \
	raster/rt_raster.o \
	raster/rt_wkb.o \
	raster/rt_serialize.o \
	raster/rt_deserialize.o \
	raster/rt_wkb_writer.o \
	raster/rt_problem.o \
	raster/rt_inspect.o \
	raster/rt_png.o \
	image/png_writer.o \
	share/console_logger.o \
	share/smb_parser.o \
	share/share_searcher.o \
	extension/cxx_boundary.o \
	extension/database_encoding.o \
	extension/jsonb_from_text.o \
	extension/quorvale_pg.o \
	extension/raster_functions.o \
	extension/reader_status.o \
	extension/rtf_database_encoding.o \
	extension/rtf_functions.o \
	extension/rtf_info_function.o \
	extension/rtf_to_html_function.o \
	extension/rtf_to_text_function.o \
	extension/served_interrupt.o \
	extension/server_seam_postgres.o

# The control file lives in sql/ beside the scripts; PGXS installs
# $(EXTENSION).control into sharedir/extension under its own name.
EXTENSION = sql/quorvale_pg
DATA = $(patsubst $(srcdir_of_this_makefile)/%,%,$(wildcard $(srcdir_of_this_makefile)/sql/quorvale_pg--*.sql))

# The pg_regress suites, in the database and with the encoding and locale
# that their expected output is written for. raster and raster_inspect read
# test/wkb_functions.sql from the folder psql runs in.
REGRESS = $(sort $(basename $(notdir $(wildcard $(srcdir_of_this_makefile)/test/sql/*.sql))))
REGRESS_OPTS = --inputdir=$(srcdir_of_this_makefile)/test --encoding=UTF8 --no-locale
REGRESS_PREP = wkb_functions.sql amcheck_notice
EXTRA_CLEAN = wkb_functions.sql

PG_CPPFLAGS = $(addprefix -I$(srcdir_of_this_makefile)/, \
	common rtf/common rtf/converter rtf/text rtf/html rtf/info raster image share extension)
PG_CXXFLAGS = -std=c++20
# The library exports the server's entry points only, and is C++: the
# server does not bring the C++ runtime. PNG images are written with zlib.
SHLIB_LINK = -Wl,--version-script=$(srcdir_of_this_makefile)/extension/exports.map -lz -lstdc++

# No bitcode for the JIT: it inlines small C functions, and building it
# needs the clang of the server's LLVM.
override with_llvm = no

PG_CONFIG ?= pg_config
PGXS := $(shell $(PG_CONFIG) --pgxs)
include $(PGXS)

CONTRIB_TESTDB = quorvale_regression

# The server's C++ flags come from its own compiler; a C++ compiler that
# lacks -fexcess-precision=standard (g++ before 13) builds without it, as
# PostgreSQL's configure does, which on x86-64's SSE arithmetic changes
# nothing.
ifneq ($(shell echo | $(CXX) -fexcess-precision=standard -x c++ -fsyntax-only - >/dev/null 2>&1 && echo yes),yes)
override CXXFLAGS := $(filter-out -fexcess-precision=standard,$(CXXFLAGS))
endif

# Objects of a build in another folder go into subfolders of their own.
$(OBJS): | object-folders
object-folders:
	@mkdir -p $(sort $(dir $(OBJS)))
.PHONY: object-folders amcheck_notice

wkb_functions.sql: $(srcdir_of_this_makefile)/test/wkb_functions.sql
	cp $< $@

# rtf_to_text's suite checks an index with contrib amcheck where the server
# has it, and leaves that check out otherwise.
amcheck_notice:
	@if [ "$$($(bindir)/psql -X -At -d "$${PGDATABASE:-postgres}" -c "SELECT count(*) FROM pg_available_extensions WHERE name = 'amcheck'")" != 1 ]; then \
	  echo "NOTICE: the server has no contrib amcheck: rtf_to_text's index is not checked against its table"; \
	fi
