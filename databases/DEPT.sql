-- DEPT.mdb: the managers and the employees, linked by department code
-- (主管名单.部门代码 = 员工名单.部门代号). Text columns ignore the letter case of A-Z.

CREATE TABLE 主管名单 (
    部门代码 TEXT(3) COLLATE NOCASE,
    主管姓名 TEXT(10) COLLATE NOCASE,
    部门名称 TEXT(20) COLLATE NOCASE
);

-- C03 has a manager and no employees; 刘德明 and 周海涛 share the code D01.
INSERT INTO 主管名单 (部门代码, 主管姓名, 部门名称) VALUES
    ('B01', '王建国', '总务部'),
    ('C01', '李明华', '销售一部'),
    ('C02', '张志强', '销售二部'),
    ('C03', '陈晓东', '销售三部'),
    ('D01', '刘德明', '研发一部'),
    ('D02', '赵文静', '研发二部'),
    ('D03', '孙立新', '研发三部'),
    ('D01', '周海涛', '研发一部');

CREATE TABLE 员工名单 (
    姓名 TEXT(10) COLLATE NOCASE,
    部门代号 TEXT(3) COLLATE NOCASE,
    职称 TEXT(10) COLLATE NOCASE
);

INSERT INTO 员工名单 (姓名, 部门代号, 职称) VALUES
    ('高红', 'B01', '文员'),
    ('林小平', 'B01', '会计'),
    ('郑凯', 'C01', '销售经理'),
    ('吴丹', 'C01', '销售代表'),
    ('徐明', 'C01', '销售代表'),
    ('马丽', 'C02', '销售经理'),
    ('何军', 'C02', '销售代表'),
    ('罗斌', 'D01', '高级工程师'),
    ('梁静', 'D01', '工程师'),
    ('宋涛', 'D01', '助理工程师'),
    ('谢芳', 'D02', '工程师'),
    ('韩磊', 'D02', '测试员'),
    ('唐敏', 'D03', '工程师'),
    ('冯刚', 'D03', '技术员');
