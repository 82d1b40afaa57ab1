-- SALES.mdb: one table of sales with a column of each common kind.
-- Prices are CURRENCY (amounts with up to four decimals), dates are 'YYYY-MM-DD HH:MM:SS'
-- texts, 已付款 is 1 or 0. Text columns ignore the letter case of A-Z.

CREATE TABLE SALES (
    编号 INTEGER PRIMARY KEY,
    产品 TEXT(20) COLLATE NOCASE,
    数量 SMALLINT,
    单价 CURRENCY,
    日期 DATETIME,
    已付款 BOOLEAN
);

INSERT INTO SALES (编号, 产品, 数量, 单价, 日期, 已付款) VALUES
    (1, '笔记本电脑', 2, 5999, '2024-01-08 09:30:00', 1),
    (2, '激光打印机', 1, 1280.5, '2024-01-15 14:05:00', 1),
    (3, '显示器', 4, 1099.99, '2024-02-02 10:00:00', 0),
    (4, '键盘', 10, 89.9, '2024-02-20 16:45:00', 1),
    (5, '鼠标', 15, 45.5, '2024-03-01 11:20:00', 0),
    (6, 'U盘', 30, 39.9, '2024-03-18 08:15:00', 1),
    (7, '移动硬盘', 3, 459, '2024-04-09 13:40:00', 0),
    (8, '投影仪', 1, 3688.88, '2024-04-26 17:00:00', 1);
