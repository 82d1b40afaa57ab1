-- STUDENTS1.mdb: the score table, the address book, and the stored query over the scores.
-- Text columns compare without regard to the letter case of A-Z (COLLATE NOCASE).

CREATE TABLE 成绩单 (
    姓名 TEXT(10) COLLATE NOCASE,
    语文 SMALLINT,
    英语 SMALLINT,
    数学 SMALLINT
);

-- Enough records for the grids to scroll. 语文 runs from 0 to 100 with exactly 60 (王五) and
-- 61 (李四) on either side of the "above 60" line; 刘洋 has no 英语 score; 张三 has 80/90/70.
-- 张 comes before 陈 in Unicode but after it in GBK.
INSERT INTO 成绩单 (姓名, 语文, 英语, 数学) VALUES
    ('张三', 80, 90, 70),
    ('李四', 61, 75, 88),
    ('王五', 60, 82, 93),
    ('赵六', 95, 67, 72),
    ('陈明', 58, 73, 66),
    ('刘洋', 72, NULL, 85),
    ('杨帆', 88, 91, 79),
    ('黄丽', 45, 60, 52),
    ('周杰', 77, 84, 90),
    ('吴芳', 66, 58, 71),
    ('徐强', 91, 87, 95),
    ('孙悦', 53, 69, 64),
    ('马超', 84, 76, 80),
    ('朱琳', 69, 92, 88),
    ('胡斌', 100, 95, 98),
    ('郭敏', 37, 48, 55),
    ('何静', 75, 83, 77),
    ('高飞', 62, 71, 69),
    ('林涛', 59, 64, 73),
    ('罗娜', 86, 79, 92),
    ('郑伟', 71, 66, 60),
    ('梁爽', 93, 88, 85),
    ('谢婷', 0, 35, 41),
    ('宋佳', 68, 100, 74);

CREATE TABLE 通讯录 (
    姓名 TEXT(10) COLLATE NOCASE,
    电话 TEXT(20) COLLATE NOCASE,
    地址 TEXT(50) COLLATE NOCASE
);

INSERT INTO 通讯录 (姓名, 电话, 地址) VALUES
    ('张三', '010-62751234', '北京市海淀区中关村大街1号'),
    ('李四', '021-64381122', '上海市徐汇区漕溪北路88号'),
    ('王五', '020-87654321', '广州市天河区体育西路12号'),
    ('赵六', '025-83592277', '南京市鼓楼区中山路200号'),
    ('陈明', '0571-8795566', '杭州市西湖区文三路90号'),
    ('刘洋', '027-87651010', '武汉市洪山区珞喻路129号'),
    ('杨帆', '028-85403366', '成都市武侯区人民南路三段17号'),
    ('黄丽', '029-88302244', '西安市碑林区友谊西路127号');

-- The stored query: the score records whose 语文 is above 60.
CREATE VIEW 语文大于60 AS select * from 成绩单 where 语文>60;
