select b.ıd_monitoring, straße, İx from t where a.ıd = 1
