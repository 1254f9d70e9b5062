-- The translation table: one row per text the program looks up, one column
-- per language, the cells of a row translating each other. The program's
-- labels, messages and chart captions are looked up by their English text;
-- the report's about page looks its texts up by key in the "original"
-- column. Every text is here in English at least; a text without a cell in
-- the user's language shows in English.

-- The about page: the maker's mission and charter, and how the scores are
-- calibrated.
INSERT INTO translate (original, english) VALUES
  ('ZELKO_MISSION', 'Corvane makes fair, repeatable benchmarks that show how a computer copes with the work '
                    || 'people really do.'),
  ('ZELKO_CHARTER', 'A Vantrel benchmark runs real programs on real files, times every step the same way on '
                    || 'every machine and says how its scores are made, so that results from different systems '
                    || 'can be compared with confidence.'),
  ('ABOUT_CAL_TITLE', 'How the scores are calibrated'),
  ('ABOUT_CAL1', 'Every score compares this system with a calibration system: doing a scenario''s work in the '
                 || 'time the calibration system took scores 1000, doing it in half that time scores 2000. The '
                 || 'overall rating is the geometric mean over the parts of all scenarios.'),
  ('ABOUT_CAL2', 'Energy is measured with a power meter while a scenario''s work runs, and is shown in '
                 || 'watt-hours beside what the calibration system used for the same work: less energy for the '
                 || 'same work means a more efficient system.');

-- The program's own texts, by their English wording.
INSERT INTO translate (english) VALUES
  ('All rights reserved.'),
  ('Automatically Proceed'),
  ('BIOS'),
  ('Back'),
  ('Battery'),
  ('Battery charge'),
  ('Battery health'),
  ('Bitlocker'),
  ('CPU'),
  ('Calibration'),
  ('Cancel'),
  ('Charge'),
  ('Collecting system information'),
  ('Conditioning Run'),
  ('Continue'),
  ('Copyright'),
  ('Core'),
  ('Creativity'),
  ('Dark Mode'),
  ('Description'),
  ('Drive'),
  ('Energy'),
  ('Energy Charts'),
  ('Energy Consumption'),
  ('Energy Test Enabled'),
  ('False'),
  ('GPU'),
  ('Health'),
  ('Idling for %d seconds'),
  ('Integrity check'),
  ('Iteration'),
  ('Iterations'),
  ('Measure Energy'),
  ('Memory'),
  ('Memory Integrity'),
  ('Memory Size'),
  ('Motherboard type'),
  ('OS Type'),
  ('OS Version'),
  ('Ok'),
  ('Operating System'),
  ('Overall'),
  ('Overall Energy Consumption'),
  ('Overall Rating'),
  ('Performance'),
  ('Performance Comparison'),
  ('Performance Scores'),
  ('Please unplug the power supply to start the test'),
  ('Policies'),
  ('Power Meter'),
  ('Power Meter Not Available'),
  ('Power Policy'),
  ('Power Slider Overlay'),
  ('Power Source'),
  ('Process Idle Tasks'),
  ('Processing idle tasks'),
  ('Productivity'),
  ('Project Name'),
  ('Resolution'),
  ('Responsiveness'),
  ('Running system configuration'),
  ('Scenario Energy Consumption'),
  ('Scenario Rating'),
  ('Secure Boot'),
  ('Settings'),
  ('Starting test'),
  ('Status'),
  ('Storage'),
  ('Submit'),
  ('Submit warning'),
  ('System Information Comparison Table'),
  ('Tamper Protection'),
  ('Tamper Protection is ''Enabled''' || char(10)),
  ('Test Summary'),
  ('The project finished with an error'),
  ('This System'),
  ('Title'),
  ('True'),
  ('Verification'),
  ('Version'),
  ('Video'),
  ('Virtual Memory'),
  ('Virtualization'),
  ('Virtualization-based Security'),
  ('Windows Defender Antivirus'),
  ('Windows Security Center'),
  ('Windows Tamper Protection is enabled, which will affect system performance.' || char(10)
   || 'Click Ok to Proceed, or click Cancel to return to Main Window.'),
  ('Wireless connection'),
  ('You will be asked to unplug the system later, after test initialization is complete.');
