-- LEAVE.mdb: the employees and their leave records, linked by name (姓名).
-- Text columns ignore the letter case of A-Z.

CREATE TABLE 员工名单 (
    姓名 TEXT(10) COLLATE NOCASE,
    部门 TEXT(10) COLLATE NOCASE,
    职称 TEXT(10) COLLATE NOCASE
);

-- Two employees are named 刘强; one employee record has no name.
INSERT INTO 员工名单 (姓名, 部门, 职称) VALUES
    ('张伟', '销售部', '经理'),
    ('王芳', '财务部', '会计'),
    ('李娜', '研发部', '工程师'),
    ('刘强', '研发部', '技术员'),
    ('陈静', '人事部', '专员'),
    ('杨军', '销售部', '销售代表'),
    (NULL, '后勤部', '司机'),
    ('赵敏', '财务部', '出纳'),
    ('刘强', '销售部', '销售代表');

CREATE TABLE 休假记录 (
    姓名 TEXT(10) COLLATE NOCASE,
    天数 SMALLINT,
    日期 DATETIME
);

-- More than 3 days: 张伟 three times, 李娜 exactly 4, 刘强 6, and a record without a name.
-- Not more than 3: 王芳 exactly 3, 赵敏 2 and 3; 陈静's record has no number of days.
INSERT INTO 休假记录 (姓名, 天数, 日期) VALUES
    ('张伟', 5, '2023-02-06 00:00:00'),
    ('王芳', 3, '2023-03-13 00:00:00'),
    ('张伟', 7, '2023-05-02 00:00:00'),
    ('李娜', 4, '2023-06-19 00:00:00'),
    ('赵敏', 2, '2023-07-03 00:00:00'),
    ('陈静', NULL, '2023-07-24 00:00:00'),
    ('刘强', 6, '2023-08-14 00:00:00'),
    ('张伟', 10, '2023-10-09 00:00:00'),
    ('赵敏', 3, '2023-11-20 00:00:00'),
    (NULL, 8, '2023-12-04 00:00:00');
