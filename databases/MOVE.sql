-- MOVE.mdb: ten rows whose first column tells them apart, for stepping a cursor through.
-- Text columns ignore the letter case of A-Z.

CREATE TABLE movetest (
    编号 INTEGER NOT NULL,
    内容 TEXT(20) COLLATE NOCASE
);

INSERT INTO movetest (编号, 内容) VALUES
    (1, '第一笔'),
    (2, '第二笔'),
    (3, '第三笔'),
    (4, '第四笔'),
    (5, '第五笔'),
    (6, '第六笔'),
    (7, '第七笔'),
    (8, '第八笔'),
    (9, '第九笔'),
    (10, '第十笔');
