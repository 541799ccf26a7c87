-- オブジェクト型本体のサンプル
-- 型仕様部で宣言したメンバー・メソッドの処理を記述します。
CREATE OR REPLACE TYPE BODY ADDRESS_T AS
  MEMBER FUNCTION LABEL RETURN VARCHAR2
  IS
  BEGIN
    RETURN '〒' || ZIP || ' ' || CITY || ' ' || STREET;
  END LABEL;
END;
/
