-- Vantrel 25 benchmark database: table definitions.
--
-- Every table the program and its helper processes use is created here; the
-- program itself never creates a table. Rows that ship with the benchmark
-- (facts, settings, run state, scenarios, run plan, ...) come from the files
-- in benchmark/, which are run in name order after this one.
--
-- Conventions that the code relies on:
--  * Tables whose rows are walked by id ("SELECT id ... WHERE id > n LIMIT 1",
--    no ORDER BY) use id INTEGER PRIMARY KEY, so that SQLite's scan order is
--    ascending id order.
--  * Values that are read back as text through the row collectors (flags
--    "1"/"TRUE", numbers with a leading-digit rule) are kept in columns whose
--    affinity leaves those texts intact.
--  * A NULL project_id marks a global/template row in settings and sysconfig;
--    0 is never used for that.
-- The file must stay within what SQLite 3.15 accepts (the SQLCipher 3.4 line):
-- expression and partial indexes are fine, UNIQUE table constraints on
-- expressions, generated columns and UPSERT are not.

------------------------------------------------------------------------------
-- Key/value tables
------------------------------------------------------------------------------

-- Facts about the benchmark itself: display name, the name used in paths and
-- registry keys, company, version, upload host, and the user-interface
-- language of the last start. One row per key; the program only updates them.
CREATE TABLE benchmark (
    key   TEXT NOT NULL PRIMARY KEY,
    value TEXT
);

-- Run options. A row with project_id NULL is the global option for the next
-- run, with its default beside it; each started project gets its own copy of
-- every global row, so a project keeps the options it ran with.
CREATE TABLE settings (
    project_id INTEGER,
    name       TEXT NOT NULL,
    value      TEXT,
    defvalue   TEXT
);
-- One row per setting and scope; NULL (global) is folded to -1 so that two
-- global rows of one name are refused as well.
CREATE UNIQUE INDEX settings_scope_name ON settings (ifnull(project_id, -1), name);
-- The lookups: "project_id IS NULL AND name = ..." and "project_id = n AND name = ...".
CREATE INDEX settings_project_name ON settings (project_id, name);

-- Run state that carries a run across reboots: status name, current project,
-- scenario, run-plan row, iteration, retry and script counters, progress.
-- One row per key; every key but status is NULL between runs.
CREATE TABLE state (
    key   TEXT NOT NULL PRIMARY KEY,
    value TEXT
);

------------------------------------------------------------------------------
-- Translation
------------------------------------------------------------------------------

-- Which Windows user-interface language id maps to which language name; the
-- name is also a column of translate.
CREATE TABLE language (
    lcid     INTEGER PRIMARY KEY,
    language TEXT NOT NULL
);

-- One row per text, one column per language: the cells of a row translate
-- each other. The program reads every column of every row, so this table
-- deliberately has no other columns; NULL reads as "no translation".
-- "original" holds the key of a text that is looked up by a key rather than
-- by its English wording (the report's about page).
CREATE TABLE translate (
    original   TEXT,
    english    TEXT,
    french     TEXT,
    german     TEXT,
    spanish    TEXT,
    portuguese TEXT,
    russian    TEXT,
    polish     TEXT,
    chinese    TEXT,
    japanese   TEXT
);

------------------------------------------------------------------------------
-- Benchmark definition: scenarios and the run plan
------------------------------------------------------------------------------

-- Scenarios (subscenario_id 0) and their subscenarios (subscenario_id > 0):
-- names, whether they run and count towards the overall score, the time-out
-- of a scenario request, and the reference values the scores are made from.
-- Boolean columns hold 1/0 (the enabled and overall lists select the value 1).
CREATE TABLE scenario (
    id             INTEGER PRIMARY KEY,
    scenario_id    INTEGER NOT NULL,
    subscenario_id INTEGER NOT NULL DEFAULT 0,
    abbr           TEXT,
    name           TEXT,
    enabled        INTEGER NOT NULL DEFAULT 1,
    timeout        INTEGER,            -- seconds, on the scenario's own row
    calibration    INTEGER,            -- reference run time, milliseconds
    energy_cal     REAL,               -- > 0 makes the scenario count for energy
    opcount        INTEGER,
    use_overall    INTEGER NOT NULL DEFAULT 0,
    UNIQUE (scenario_id, subscenario_id)
);

-- The scripts each section ("initialize", "script", "verify") of a scenario
-- request starts; a section's scripts run in id order.
CREATE TABLE scenario_script (
    id          INTEGER PRIMARY KEY,
    scenario_id INTEGER NOT NULL,
    script_type TEXT NOT NULL,
    name        TEXT,
    executable  TEXT,
    background  INTEGER NOT NULL DEFAULT 0,
    concurrent  INTEGER NOT NULL DEFAULT 0
);

-- Workload files kept encrypted on disk, and whether the plaintext currently
-- lies at the path (file_status 1) or not (0). Paths may hold environment
-- references.
CREATE TABLE scenario_encrypt (
    id          INTEGER PRIMARY KEY,
    scenario_id INTEGER NOT NULL,
    path        TEXT NOT NULL,
    type        TEXT,
    file_status INTEGER NOT NULL DEFAULT 0
);

-- Workload files whose digest is verified before a scenario runs: the digest
-- algorithm name and the expected digest in lower-case hexadecimal.
CREATE TABLE scenario_hash (
    id          INTEGER PRIMARY KEY,
    scenario_id INTEGER NOT NULL,
    path        TEXT NOT NULL,
    type        TEXT NOT NULL,
    hash        TEXT NOT NULL
);

-- Which timed operations (opids) make up each subscenario; subscenario 0 maps
-- an operation to the scenario as a whole.
CREATE TABLE scenario_opid (
    scenario_id    INTEGER NOT NULL,
    subscenario_id INTEGER NOT NULL DEFAULT 0,
    opid           INTEGER NOT NULL,
    UNIQUE (scenario_id, subscenario_id, opid)
);

-- The run plan, walked in id order: action names, per-scenario rows, and the
-- markers iteration_begin, error_begin (start of the error plan) and
-- fatal_begin (start of the fatal plan).
CREATE TABLE aggregation (
    id          INTEGER PRIMARY KEY,
    type        TEXT NOT NULL,
    scenario_id INTEGER
);

------------------------------------------------------------------------------
-- Projects and what their runs recorded
------------------------------------------------------------------------------

-- One row per benchmark run as the user started it. The current project is
-- the one with the highest id. AUTOINCREMENT keeps SQLite from handing out
-- an id again after rows were deleted.
CREATE TABLE project (
    id            INTEGER PRIMARY KEY AUTOINCREMENT,
    name          TEXT,
    iterations    INTEGER,
    scenario_list TEXT,                -- abbreviations joined with ","
    start_time    TEXT,                -- "YYYY-MM-DD HH:MM:SS", local time
    end_time      TEXT,                -- NULL until the run ends
    energy_test   INTEGER NOT NULL DEFAULT 0,
    battery_test  INTEGER NOT NULL DEFAULT 0,
    valid         INTEGER NOT NULL DEFAULT 0,
    valid_desc    TEXT,
    submitted     INTEGER NOT NULL DEFAULT 0,
    error_number  INTEGER NOT NULL DEFAULT 0,
    error_message TEXT
);

-- Failed steps of a run, written by the workload side and addressed by the
-- four run identifiers; the program attaches the screen at the error (a
-- "bitmap" XML document, UTF-8 bytes) as the screenshot.
CREATE TABLE errors (
    id            INTEGER PRIMARY KEY,
    project_id    INTEGER NOT NULL,
    scenario_id   INTEGER NOT NULL,
    iteration     INTEGER NOT NULL,
    retry_count   INTEGER NOT NULL,
    timestamp     TEXT,                -- "YYYY-MM-DD HH:MM:SS", local time
    error_number  INTEGER,
    error_message TEXT,
    screenshot    BLOB
);
CREATE INDEX errors_run ON errors (project_id, scenario_id, iteration, retry_count);

-- Timings of the workload scripts' timed operations, one row per operation
-- and run (project, scenario, iteration, retry); measurement is the time in
-- the unit of the scenario calibrations.
CREATE TABLE measure_performance (
    id          INTEGER PRIMARY KEY,
    project_id  INTEGER NOT NULL,
    scenario_id INTEGER NOT NULL,
    iteration   INTEGER NOT NULL,
    retry_count INTEGER NOT NULL,
    opid        INTEGER NOT NULL,
    measurement INTEGER,
    timestamp   TEXT                   -- when the timing was recorded
);
-- Scores read an iteration's measurements in one pass along this index
-- alone (by opid, the highest retry last in each group, a retry's rows in id
-- order, the measurement at hand); the per-operation look-ups use it too.
CREATE INDEX measure_performance_opid
    ON measure_performance (project_id, iteration, opid, retry_count, id, measurement);
-- The highest retry of a scenario's iteration.
CREATE INDEX measure_performance_run
    ON measure_performance (project_id, scenario_id, iteration, retry_count);

-- Energy of each measured scenario run, written by the power meter server
-- library: the energy and the power samples (text) of the run.
CREATE TABLE measure_energy (
    id          INTEGER PRIMARY KEY,
    project_id  INTEGER NOT NULL,
    scenario_id INTEGER NOT NULL,
    iteration   INTEGER NOT NULL,
    retry_count INTEGER NOT NULL,
    timestamp   TEXT,
    measurement REAL,
    power_list  TEXT
);
-- Also orders a scenario iteration's rows by retry, so the last row read is
-- the latest retry.
CREATE INDEX measure_energy_run
    ON measure_energy (project_id, scenario_id, iteration, retry_count);

-- The system description document of each project, in English, as formatted
-- XML text (UTF-8 bytes), with the user-interface language it was gathered in.
CREATE TABLE sysinfo (
    id         INTEGER PRIMARY KEY,
    project_id INTEGER NOT NULL,
    language   TEXT,
    xml        BLOB
);
CREATE INDEX sysinfo_project ON sysinfo (project_id);

-- The run log: every record the program logs, and the rows of the power
-- meter server library, stamped with the run identifiers of the writer.
-- level: 1 error, 2 warning, 3 message, 4 status, 5 info, 6 debug.
CREATE TABLE log (
    id          INTEGER PRIMARY KEY,
    project_id  INTEGER,
    scenario_id INTEGER,
    iteration   INTEGER,
    retry_count INTEGER,
    timestamp   TEXT,
    level       INTEGER,
    component   TEXT,
    message     TEXT
);

-- Scores computed at the end of a run. The five 0/1 flags tell the kind of
-- row (performance/energy/battery; per scenario or overall); a NULL
-- scenario_id, subscenario_id or iteration means "not at that level"
-- (overall rows, whole-run rows).
CREATE TABLE scores (
    project_id     INTEGER NOT NULL,
    scenario_id    INTEGER,
    subscenario_id INTEGER,
    iteration      INTEGER,
    score          REAL,
    performance    INTEGER NOT NULL DEFAULT 0,
    energy         INTEGER NOT NULL DEFAULT 0,
    battery        INTEGER NOT NULL DEFAULT 0,
    scenario_score INTEGER NOT NULL DEFAULT 0,
    overall_score  INTEGER NOT NULL DEFAULT 0
);
-- The identity of a score. Scores are stored with INSERT OR REPLACE, so
-- computing a score again must replace the old row; NULL ids are folded to
-- -1 because SQLite treats NULLs as distinct in a plain UNIQUE key.
CREATE UNIQUE INDEX scores_identity ON scores (
    project_id,
    ifnull(scenario_id, -1),
    ifnull(subscenario_id, -1),
    ifnull(iteration, -1),
    performance, energy, battery, scenario_score, overall_score
);
CREATE INDEX scores_project ON scores (project_id, scenario_id);

------------------------------------------------------------------------------
-- System configuration: machine changes a run makes and undoes
------------------------------------------------------------------------------

-- Configuration items. A template (project_id NULL) holds the choice for the
-- next run; each project gets a copy with the same id. Template ids run 1..N
-- without gaps. priority: Required, Recommended, Optional or Disabled;
-- status: 1 enabled, 0 not; os: comma-separated "major.minor" versions the
-- item applies to (empty for all); precond/precond_desc: comma-separated
-- condition names and their explanations; restore: 1 when the run undoes it.
CREATE TABLE sysconfig (
    id           INTEGER NOT NULL,
    project_id   INTEGER,
    name         TEXT NOT NULL,
    description  TEXT,
    priority     TEXT,
    status       INTEGER NOT NULL DEFAULT 0,
    os           TEXT,
    precond      TEXT,
    precond_desc TEXT,
    restore      INTEGER NOT NULL DEFAULT 1
);
-- A row is identified by (id, project scope).
CREATE UNIQUE INDEX sysconfig_identity ON sysconfig (id, ifnull(project_id, -1));
-- Loads one scope in id order.
CREATE INDEX sysconfig_project ON sysconfig (project_id, id);

-- Free-form values an item saves before it changes the machine (the power
-- scheme that was active, registry values it replaces). Emptied after every
-- restore; when several rows share a key the last one counts.
CREATE TABLE sysconfig_state (
    sysconfig_id INTEGER NOT NULL,
    key          TEXT NOT NULL,
    value        TEXT,
    status       TEXT
);

-- Power-plan entries of an item: one setting of the active scheme, on AC or
-- on battery. orig_* hold what was found before the change (NULL until saved).
CREATE TABLE sysconfig_powerplan (
    sysconfig_id      INTEGER NOT NULL,
    sysconfig_name    TEXT,
    powerplan_desc    TEXT,
    power_source      TEXT,            -- "AC", anything else means DC
    setting_guid      TEXT,            -- subgroup GUID, with braces
    subsetting_guid   TEXT,            -- setting GUID, with braces
    new_value         TEXT,
    orig_power_scheme TEXT,
    orig_value        TEXT,
    mode              TEXT             -- "write_new" writes new_value
);

-- Registry entries of an item: a whole key (is_regkey <> 0, value_name NULL)
-- or one value. operation: "add_modify" or "delete".
CREATE TABLE sysconfig_registrykeys (
    sysconfig_id   INTEGER NOT NULL,
    sysconfig_name TEXT,
    is_regkey      INTEGER NOT NULL DEFAULT 0,
    hkey           TEXT,
    key_name       TEXT,
    value_name     TEXT,
    new_value      TEXT,
    value_type     TEXT,
    operation      TEXT,
    orig_value     TEXT,
    orig_status    TEXT             -- "exist" or "not_exist"
);

-- Service entries of an item: the start type to set and the state to reach,
-- by their SERVICE_* names.
CREATE TABLE sysconfig_services (
    sysconfig_id        INTEGER NOT NULL,
    sysconfig_name      TEXT,
    service_name        TEXT,
    service_full_name   TEXT,
    service_desc        TEXT,
    startup_type        TEXT,
    service_status      TEXT,
    orig_startup_type   TEXT,
    orig_service_status TEXT
);

-- Scheduled-task entries of an item: TASK_ENABLED or TASK_DISABLED.
CREATE TABLE sysconfig_tasks (
    sysconfig_id   INTEGER NOT NULL,
    sysconfig_name TEXT,
    folder_path    TEXT,
    task_name      TEXT,
    task_desc      TEXT,
    new_state      TEXT,
    orig_state     TEXT
);
