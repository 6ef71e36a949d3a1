// The test binary is made of the folders' test object libraries; this file only gives it a source.
