-- ORACLE11G の SQL テンプレート
%%%SELECT
【 SELECT 基本 】
SELECT { 列名 }, { 列名 }
  FROM { 表名 }
 WHERE { 条件 }
 ORDER BY { 列名 }

【 SELECT 結合 】
SELECT A.{ 列名 }, B.{ 列名 }
  FROM { 表名 } A, { 表名 } B
 WHERE A.{ 列名 } = B.{ 列名 }

【 SELECT 外部結合 】
SELECT A.{ 列名 }, B.{ 列名 }
  FROM { 表名 } A, { 表名 } B
 WHERE A.{ 列名 } = B.{ 列名 }(+)

【 SELECT 集計 】
SELECT { 列名 }, COUNT(*), SUM({ 列名 })
  FROM { 表名 }
 GROUP BY { 列名 }
HAVING COUNT(*) > { 件数 }

【 SELECT 副問合せ 】
SELECT { 列名 }
  FROM { 表名 }
 WHERE { 列名 } IN (SELECT { 列名 } FROM { 表名 } WHERE { 条件 })

【 SELECT 存在チェック 】
SELECT { 列名 }
  FROM { 表名 } A
 WHERE EXISTS (SELECT 1 FROM { 表名 } B WHERE B.{ 列名 } = A.{ 列名 })

【 SELECT 上位N件 】
SELECT *
  FROM (SELECT { 列名 } FROM { 表名 } ORDER BY { 列名 } DESC)
 WHERE ROWNUM <= { 件数 }

【 SELECT 階層問合せ 】
SELECT LEVEL, { 列名 }
  FROM { 表名 }
 START WITH { 親列名 } IS NULL
CONNECT BY PRIOR { 列名 } = { 親列名 }

【 SELECT 行ロック 】
SELECT { 列名 }
  FROM { 表名 }
 WHERE { 条件 }
   FOR UPDATE NOWAIT

【 SELECT 件数 】
SELECT COUNT(*) FROM { 表名 }

【 SELECT ANSI結合 】
SELECT A.{ 列名 }, B.{ 列名 }
  FROM { 表名 } A
  LEFT OUTER JOIN { 表名 } B ON B.{ 列名 } = A.{ 列名 }

【 SELECT WITH句 】
WITH { 名前 } AS (SELECT { 列名 } FROM { 表名 } WHERE { 条件 })
SELECT * FROM { 名前 }

【 SELECT CASE式 】
SELECT CASE WHEN { 条件 } THEN { 値 } ELSE { 値 } END
  FROM { 表名 }

【 SELECT 分析関数 】
SELECT { 列名 }, ROW_NUMBER() OVER (PARTITION BY { 列名 } ORDER BY { 列名 }) RN
  FROM { 表名 }

【 SELECT 正規表現 】
SELECT { 列名 }
  FROM { 表名 }
 WHERE REGEXP_LIKE({ 列名 }, '{ パターン }')

【 SELECT PIVOT 】
SELECT *
  FROM (SELECT { 行列名 }, { 列列名 }, { 値列名 } FROM { 表名 })
 PIVOT (SUM({ 値列名 }) FOR { 列列名 } IN ({ 値 }, { 値 }))

【 SELECT LISTAGG 】
SELECT { 列名 }, LISTAGG({ 列名 }, ',') WITHIN GROUP (ORDER BY { 列名 })
  FROM { 表名 }
 GROUP BY { 列名 }

%%%DML
【 INSERT 】
INSERT INTO { 表名 } ({ 列名 }, { 列名 })
VALUES ({ 値 }, { 値 })

【 INSERT SELECT 】
INSERT INTO { 表名 } ({ 列名 }, { 列名 })
SELECT { 列名 }, { 列名 } FROM { 表名 } WHERE { 条件 }

【 UPDATE 】
UPDATE { 表名 }
   SET { 列名 } = { 値 }
 WHERE { 条件 }

【 UPDATE 副問合せ 】
UPDATE { 表名 } A
   SET { 列名 } = (SELECT { 列名 } FROM { 表名 } B WHERE B.{ 列名 } = A.{ 列名 })
 WHERE { 条件 }

【 DELETE 】
DELETE FROM { 表名 }
 WHERE { 条件 }

【 COMMIT 】
COMMIT

【 ROLLBACK 】
ROLLBACK

【 MERGE 】
MERGE INTO { 表名 } T
USING (SELECT { 列名 } FROM { 表名 }) S
   ON (T.{ 列名 } = S.{ 列名 })
 WHEN MATCHED THEN UPDATE SET T.{ 列名 } = S.{ 列名 }
 WHEN NOT MATCHED THEN INSERT ({ 列名 }) VALUES (S.{ 列名 })

【 MERGE 条件付き 】
MERGE INTO { 表名 } T
USING { 表名 } S
   ON (T.{ 列名 } = S.{ 列名 })
 WHEN MATCHED THEN UPDATE SET T.{ 列名 } = S.{ 列名 } WHERE { 条件 }
      DELETE WHERE { 条件 }
 WHEN NOT MATCHED THEN INSERT ({ 列名 }) VALUES (S.{ 列名 }) WHERE { 条件 }

%%%DDL
【 CREATE TABLE 】
CREATE TABLE { 表名 }
(
  { 列名 } NUMBER(10) NOT NULL,
  { 列名 } VARCHAR2(100),
  { 列名 } DATE DEFAULT SYSDATE,
  CONSTRAINT { 制約名 } PRIMARY KEY ({ 列名 })
)

【 CREATE INDEX 】
CREATE INDEX { 索引名 } ON { 表名 } ({ 列名 })

【 CREATE VIEW 】
CREATE OR REPLACE VIEW { ビュー名 } AS
<SELECT 基本>

【 CREATE SEQUENCE 】
CREATE SEQUENCE { 順序名 } START WITH 1 INCREMENT BY 1 NOCACHE

【 CREATE SYNONYM 】
CREATE SYNONYM { シノニム名 } FOR { スキーマ名 }.{ オブジェクト名 }

【 ALTER TABLE 列追加 】
ALTER TABLE { 表名 } ADD ({ 列名 } VARCHAR2(100))

【 ALTER TABLE 列変更 】
ALTER TABLE { 表名 } MODIFY ({ 列名 } VARCHAR2(200))

【 ALTER TABLE 外部キー 】
ALTER TABLE { 表名 } ADD CONSTRAINT { 制約名 }
  FOREIGN KEY ({ 列名 }) REFERENCES { 表名 } ({ 列名 })

【 COMMENT 】
COMMENT ON TABLE { 表名 } IS '{ コメント }'
COMMENT ON COLUMN { 表名 }.{ 列名 } IS '{ コメント }'

【 GRANT 】
GRANT SELECT, INSERT, UPDATE, DELETE ON { 表名 } TO { ユーザー名 }

【 DROP TABLE 】
DROP TABLE { 表名 }

【 TRUNCATE 】
TRUNCATE TABLE { 表名 }

【 ごみ箱から復元 】
FLASHBACK TABLE { 表名 } TO BEFORE DROP

【 完全削除 】
DROP TABLE { 表名 } PURGE

【 仮想列 】
ALTER TABLE { 表名 } ADD ({ 列名 } AS ({ 式 }))

【 不可視索引 】
CREATE INDEX { 索引名 } ON { 表名 } ({ 列名 }) INVISIBLE

%%%PL/SQL
【 無名ブロック 】
DECLARE
  { 変数名 } VARCHAR2(100);
BEGIN
  { 処理 }
<例外処理>
END;

【 例外処理 】
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    { 処理 }
  WHEN OTHERS THEN
    RAISE;

【 カーソルループ 】
FOR REC IN (SELECT { 列名 } FROM { 表名 } WHERE { 条件 }) LOOP
  { 処理 }
END LOOP;

【 明示カーソル 】
DECLARE
  CURSOR CUR IS SELECT { 列名 } FROM { 表名 };
  REC CUR%ROWTYPE;
BEGIN
  OPEN CUR;
  LOOP
    FETCH CUR INTO REC;
    EXIT WHEN CUR%NOTFOUND;
    { 処理 }
  END LOOP;
  CLOSE CUR;
END;

【 IF 】
IF { 条件 } THEN
  { 処理 }
ELSIF { 条件 } THEN
  { 処理 }
ELSE
  { 処理 }
END IF;

【 CASE 】
CASE { 式 }
  WHEN { 値 } THEN { 処理 }
  ELSE { 処理 }
END CASE;

【 WHILE 】
WHILE { 条件 } LOOP
  { 処理 }
END LOOP;

【 SELECT INTO 】
SELECT { 列名 }
  INTO { 変数名 }
  FROM { 表名 }
 WHERE { 条件 };

【 DBMS_OUTPUT 】
DBMS_OUTPUT.PUT_LINE({ 式 });

【 プロシージャ 】
CREATE OR REPLACE PROCEDURE { プロシージャ名 }
(
  P_{ 引数名 } IN VARCHAR2,
  P_{ 引数名 } OUT NUMBER
)
IS
BEGIN
  { 処理 }
<例外処理>
END;
/

【 ファンクション 】
CREATE OR REPLACE FUNCTION { ファンクション名 }
(
  P_{ 引数名 } IN VARCHAR2
)
RETURN NUMBER
IS
  V_RESULT NUMBER;
BEGIN
  { 処理 }
  RETURN V_RESULT;
<例外処理>
END;
/

【 パッケージ 】
CREATE OR REPLACE PACKAGE { パッケージ名 }
IS
  PROCEDURE { プロシージャ名 }(P_{ 引数名 } IN VARCHAR2);
END;
/
<パッケージボディ>

【 パッケージボディ 】
CREATE OR REPLACE PACKAGE BODY { パッケージ名 }
IS
  PROCEDURE { プロシージャ名 }(P_{ 引数名 } IN VARCHAR2)
  IS
  BEGIN
    { 処理 }
  END;
END;
/

【 トリガー 】
CREATE OR REPLACE TRIGGER { トリガー名 }
  BEFORE INSERT OR UPDATE ON { 表名 }
  FOR EACH ROW
BEGIN
  :NEW.{ 列名 } := SYSDATE;
END;
/

【 ユーザー定義例外 】
DECLARE
  E_{ 例外名 } EXCEPTION;
BEGIN
  RAISE E_{ 例外名 };
EXCEPTION
  WHEN E_{ 例外名 } THEN
    RAISE_APPLICATION_ERROR(-20001, '{ メッセージ }');
END;

【 動的SQL 】
EXECUTE IMMEDIATE '{ SQL文 }' USING { バインド値 };

【 BULK COLLECT 】
DECLARE
  TYPE T_LIST IS TABLE OF { 表名 }%ROWTYPE;
  V_LIST T_LIST;
BEGIN
  SELECT * BULK COLLECT INTO V_LIST FROM { 表名 };
  FORALL I IN 1 .. V_LIST.COUNT
    INSERT INTO { 表名 } VALUES V_LIST(I);
END;

【 CONTINUE 】
FOR I IN 1 .. { 回数 } LOOP
  CONTINUE WHEN { 条件 };
  { 処理 }
END LOOP;

%%%関数
【 NVL 】
NVL({ 式 }, { 置換値 })

【 DECODE 】
DECODE({ 式 }, { 値 }, { 結果 }, { それ以外 })

【 TO_CHAR 日付 】
TO_CHAR({ 日付 }, 'YYYY/MM/DD HH24:MI:SS')

【 TO_DATE 】
TO_DATE('{ 文字列 }', 'YYYY/MM/DD')

【 SUBSTR 】
SUBSTR({ 文字列 }, { 開始位置 }, { 長さ })

【 TRUNC 日付 】
TRUNC({ 日付 }, 'MM')

%%%ディクショナリ
【 表の一覧 】
SELECT TABLE_NAME FROM USER_TABLES ORDER BY TABLE_NAME

【 列の一覧 】
SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, NULLABLE
  FROM USER_TAB_COLUMNS
 WHERE TABLE_NAME = '{ 表名 }'
 ORDER BY COLUMN_ID

【 無効オブジェクト 】
SELECT OBJECT_TYPE, OBJECT_NAME FROM USER_OBJECTS WHERE STATUS = 'INVALID'

【 ソース検索 】
SELECT NAME, TYPE, LINE, TEXT FROM USER_SOURCE WHERE UPPER(TEXT) LIKE '%{ 文字列 }%'

【 セッション 】
SELECT SID, SERIAL#, USERNAME, PROGRAM, STATUS FROM V$SESSION WHERE USERNAME IS NOT NULL

