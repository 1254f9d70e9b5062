-- Facts about the benchmark. The program never adds a key, it only updates
-- the ones listed here; "language" is rewritten at every start with the
-- user-interface language in force.
INSERT INTO benchmark (key, value) VALUES ('benchmark_name', 'Vantrel 25');
-- The name as used in folder names and registry paths (no blanks).
INSERT INTO benchmark (key, value) VALUES ('benchmark_name_ns', 'Vantrel25');
INSERT INTO benchmark (key, value) VALUES ('company', 'Corvane');
INSERT INTO benchmark (key, value) VALUES ('version', '25.0');
INSERT INTO benchmark (key, value) VALUES ('bitness', '64');
-- Host of the results upload service.
INSERT INTO benchmark (key, value) VALUES ('benchmark_results_url', 'results.vantrel.invalid');
-- Named to the user when the results service refuses an upload or cannot be reached.
INSERT INTO benchmark (key, value) VALUES ('support_address', 'support@vantrel.invalid');
INSERT INTO benchmark (key, value) VALUES ('results_upload_page', 'https://results.vantrel.invalid/results/upload/');
INSERT INTO benchmark (key, value) VALUES ('language', 'english');
-- The product's web page, opened by the main window's help button.
INSERT INTO benchmark (key, value) VALUES ('help_url', 'https://www.vantrel.invalid/');
