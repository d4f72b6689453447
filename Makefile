# PGXS build of the extension, beside the CMake build (CMakeLists.txt), for
# the tools that drive PGXS: Debian's pg_buildext, the PGXN client, and
#   make USE_PGXS=1 [PG_CONFIG=/path/to/pg_config]
#   make USE_PGXS=1 install [DESTDIR=...]
#   make USE_PGXS=1 installcheck
# It installs the same files as `cmake --install`: the library into
# pg_config --pkglibdir, the control file and every SQL script into
# pg_config --sharedir/extension. Tests and benchmarks are CMake's alone;
# the library's sources are the folders' own, here and in their
# CMakeLists.txt (the ctest test build_pgxs compares the two).
# `make -f /path/to/Makefile USE_PGXS=1` builds in the current folder, with
# any server's PGXS.

srcdir_of_this_makefile := $(patsubst %/,%,$(dir $(firstword $(MAKEFILE_LIST))))
# A build in another folder finds the sources through VPATH. PGXS sets it
# too, but not that of a server built in its own source folder, whose
# configure drops every VPATH line from Makefile.global.
ifneq ($(abspath $(srcdir_of_this_makefile)),$(CURDIR))
VPATH = $(srcdir_of_this_makefile)
endif

MODULE_big = quorvale_pg
# Every source of the library's folders (their tests/, fuzz/, bench/ and
# testing/ are folders of their own), but the C library side of the seam,
# which the tests link in place of the server's.
library_sources = $(filter-out seam/server_seam_system.cpp, \
	$(patsubst $(srcdir_of_this_makefile)/%,%,$(wildcard $(addprefix $(srcdir_of_this_makefile)/, \
	seam/*.cpp rtf/common/*.cpp rtf/converter/*.cpp rtf/text/*.cpp rtf/picture/*.cpp rtf/wrapped/*.cpp rtf/format/*.cpp rtf/html/*.cpp rtf/info/*.cpp rtf/compressed/*.cpp \
	raster/*.cpp image/*.cpp share/*.cpp extension/*.cpp))))
OBJS = $(library_sources:.cpp=.o)

# The control file lives in sql/ beside the scripts; PGXS installs
# $(EXTENSION).control into sharedir/extension under its own name.
EXTENSION = sql/quorvale_pg
DATA = $(patsubst $(srcdir_of_this_makefile)/%,%,$(wildcard $(srcdir_of_this_makefile)/sql/quorvale_pg--*.sql))

# The pg_regress suites, in the database and with the encoding and locale
# that their expected output is written for.
REGRESS = $(sort $(basename $(notdir $(wildcard $(srcdir_of_this_makefile)/test/sql/*.sql))))
REGRESS_OPTS = --encoding=UTF8 --no-locale
REGRESS_PREP = amcheck_notice

# Every include names its path from the root.
PG_CPPFLAGS = -I$(srcdir_of_this_makefile)
PG_CXXFLAGS = -std=c++20
# The library exports the server's entry points only, and is C++: the
# server does not bring the C++ runtime. PNG images are compressed with
# libdeflate, and with zlib where too large to compress at once; the CRC of
# compressed RTF is taken with zlib; raster_to_png rounds with libm, as
# raster/CMakeLists.txt says for CMake; the HTML of wrapped mail bodies is
# parsed with gumbo, as rtf/wrapped/CMakeLists.txt says.
SHLIB_LINK = -Wl,--version-script=$(srcdir_of_this_makefile)/extension/exports.map -ldeflate -lgumbo -lz -lstdc++ -lm

# No bitcode for the JIT: it inlines small C functions, and building it
# needs the clang of the server's LLVM.
override with_llvm = no

PG_CONFIG ?= pg_config
# As CMake's configure, refuse another server than PostgreSQL 18 before its
# headers fail the build (on Debian 12 the plain pg_config is 15's).
pg_config_version := $(shell $(PG_CONFIG) --version 2>/dev/null)
# "PostgreSQL 18.6 (Debian 18.6-1)", "PostgreSQL 18beta1" and the like.
pg_config_is_18 := $(and $(filter PostgreSQL,$(word 1,$(pg_config_version))), \
	$(filter 18 18.% 18beta% 18rc% 18devel,$(word 2,$(pg_config_version))))
ifeq ($(pg_config_is_18),)
ifeq ($(pg_config_version),)
$(error PG_CONFIG=$(PG_CONFIG) does not run; name a PostgreSQL 18 pg_config with PG_CONFIG=/usr/lib/postgresql/18/bin/pg_config)
endif
$(error PG_CONFIG=$(PG_CONFIG) is $(pg_config_version), not PostgreSQL 18; name a PostgreSQL 18 pg_config with PG_CONFIG=/usr/lib/postgresql/18/bin/pg_config)
endif
PGXS := $(shell $(PG_CONFIG) --pgxs)
include $(PGXS)

CONTRIB_TESTDB = quorvale_regression
# The suites read shared SQL and fixtures relative to test/, where pg_regress
# runs them; their results go to the folder make runs in. PG_REGRESS names
# another pg_regress than the server's, as for CMake's installcheck.
PG_REGRESS ?= $(top_builddir)/src/test/regress/pg_regress
pg_regress_installcheck = cd $(abspath $(srcdir_of_this_makefile))/test && $(PG_REGRESS) --inputdir=. \
	--outputdir=$(CURDIR) --bindir='$(bindir)' $(pg_regress_locale_flags) $(EXTRA_REGRESS_OPTS)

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

# rtf_to_text's suite checks an index with contrib amcheck where the server
# has it, and leaves that check out otherwise.
amcheck_notice:
	@if [ "$$($(bindir)/psql -X -At -d "$${PGDATABASE:-postgres}" -c "SELECT count(*) FROM pg_available_extensions WHERE name = 'amcheck'")" != 1 ]; then \
	  echo "NOTICE: the server has no contrib amcheck: rtf_to_text's index is not checked against its table"; \
	fi
