"""A classic install script (data/classic-install.sql, in the style SQL Server's own tools write)
loads as a start-up script, and pytds reads back what SQL Server would answer: alias types,
CHECK constraints stored and enforced, procedures, functions, views and a trigger with their
text, image/text values from long literals, row versions, identities, keys and mdy dates."""

import datetime
import os
import unittest

import pytds

from tds_support import PrivateServer

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data", "classic-install.sql")
server = None


def setUpModule():
    global server
    server = PrivateServer(scripts=[FIXTURE])
    if server.ready_line != "ready":
        code, err = server.stop()
        raise AssertionError("the classic script did not load (exit %s):\n%s" % (code, err))


def tearDownModule():
    if server:
        server.stop()


def photo(n, step):
    """The photos of plant_sheets, made as the fixture's header says."""
    return b"GIF89a" + bytes((i * step + 3) % 256 for i in range(n))


class ClassicScriptTest(unittest.TestCase):
    def query(self, sql, params=None):
        with server.connect(database="larkspur") as conn:
            cur = conn.cursor()
            cur.execute(sql, params)
            return cur.fetchall()

    def in_rolled_back_transaction(self, *statements):
        """Runs the statements in one transaction that is then rolled back; returns the last result."""
        conn = pytds.connect(server="127.0.0.1", port=server.port, user=server.user, password=server.password,
                             database="larkspur", autocommit=False, login_timeout=10)
        try:
            cur = conn.cursor()
            result = None
            for sql in statements:
                cur.execute(sql)
                result = cur.fetchall() if cur.description else cur.rowcount
            return result
        finally:
            conn.rollback()
            conn.close()

    def test_the_script_loads_and_each_trigger_is_announced_once(self):
        self.assertEqual(server.ready_line, "ready")
        self.assertEqual(server.output_lines, ["trigger dbo.order_lines_price is stored but not run"])

    def test_every_kind_of_object_is_listed(self):
        rows = self.query("SELECT rtrim(type), name FROM sys.objects WHERE type IN ('U','V','P','FN','IF','TR') "
                          "ORDER BY type, name")
        kinds = {}
        for kind, name in rows:
            kinds.setdefault(kind, []).append(name)
        self.assertEqual(kinds, {
            "U": ["customers", "order_lines", "orders", "plant_sheets", "plants", "suppliers"],
            "V": ["open_orders", "plant_list"],
            "P": ["close_shipped", "customer_orders", "reprice"],
            "FN": ["line_total"], "IF": ["plants_of"], "TR": ["order_lines_price"]})
        self.assertEqual(self.query("SELECT parent_object_id, type_desc FROM sys.objects WHERE name = 'order_lines_price'"),
                         [(self.query("SELECT OBJECT_ID('order_lines')")[0][0], "SQL_TRIGGER")])

    def test_old_compatibility_views_answer_the_scripts_checks(self):
        rows = self.query("SELECT name, sysstat & 0xf FROM sysobjects WHERE name IN ('plants', 'plant_list', 'reprice', "
                          "'order_lines_price') ORDER BY name")
        self.assertEqual(rows, [("order_lines_price", 8), ("plant_list", 2), ("plants", 3), ("reprice", 4)])
        self.assertEqual(self.query(
            "SELECT name FROM dbo.sysobjects WHERE id = object_id(N'[dbo].[FK_order_lines_orders]') "
            "AND OBJECTPROPERTY(id, N'IsForeignKey') = 1"), [("FK_order_lines_orders",)])
        self.assertEqual(self.query(
            "SELECT name FROM sysobjects WHERE xtype IN (N'FN', N'IF', N'TF') ORDER BY name"),
            [("line_total",), ("plants_of",)])
        self.assertEqual(self.query(
            "SELECT sysindexes.name, sysindexes.keycnt FROM sysindexes, sysobjects WHERE sysobjects.name = 'orders' "
            "AND sysindexes.name = 'IX_orders_cust' AND sysobjects.id = sysindexes.id"), [("IX_orders_cust", 2)])
        self.assertEqual(self.query("SELECT count(*) FROM syscolumns WHERE id = object_id('plants')"), [(8,)])
        self.assertEqual(self.query("SELECT name FROM systypes WHERE name = 'sku'"), [("sku",)])
        properties = self.query(
            "SELECT OBJECTPROPERTY(OBJECT_ID('reprice'), 'IsProcedure'), OBJECTPROPERTY(OBJECT_ID('order_lines_price'), "
            "'IsTrigger'), OBJECTPROPERTY(OBJECT_ID('order_lines_price'), 'ExecIsUpdateTrigger'), "
            "OBJECTPROPERTY(OBJECT_ID('order_lines_price'), 'ExecIsDeleteTrigger'), "
            "OBJECTPROPERTY(OBJECT_ID('line_total'), 'IsScalarFunction'), OBJECTPROPERTY(OBJECT_ID('plants_of'), "
            "'IsInlineFunction'), OBJECTPROPERTY(OBJECT_ID('orders'), 'TableHasCheckCnst')")
        self.assertEqual(properties, [(1, 1, 1, 0, 1, 1, 1)])

    def test_modules_keep_their_text(self):
        definition = self.query("SELECT m.definition, m.uses_quoted_identifier FROM sys.sql_modules m "
                                "WHERE m.object_id = OBJECT_ID('dbo.reprice')")
        self.assertEqual(definition, [("CREATE PROCEDURE reprice @percent int\nAS\nupdate plants\n"
                                       "   set price = price * (100 + @percent) / 100", True)])
        # Written under SET QUOTED_IDENTIFIER OFF, with "S" as a string.
        shipped = self.query("SELECT definition, uses_quoted_identifier FROM sys.sql_modules "
                             "WHERE object_id = OBJECT_ID('close_shipped')")
        self.assertIn('where status = "S"', shipped[0][0])
        self.assertFalse(shipped[0][1])
        self.assertEqual(self.query(
            "SELECT ROUTINE_NAME, ROUTINE_TYPE, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, "
            "left(ROUTINE_DEFINITION, 15) FROM INFORMATION_SCHEMA.ROUTINES ORDER BY ROUTINE_NAME"), [
            ("close_shipped", "PROCEDURE", None, None, None, "CREATE PROCEDUR"),
            ("customer_orders", "PROCEDURE", None, None, None, "CREATE PROCEDUR"),
            ("line_total", "FUNCTION", "decimal", 10, 2, "CREATE FUNCTION"),
            ("plants_of", "FUNCTION", "TABLE", None, None, "CREATE FUNCTION"),
            ("reprice", "PROCEDURE", None, None, None, "CREATE PROCEDUR")])
        self.assertEqual(self.query(
            "SELECT t.name, OBJECT_NAME(t.parent_id), t.is_instead_of_trigger, e.type_desc FROM sys.triggers t "
            "JOIN sys.trigger_events e ON e.object_id = t.object_id ORDER BY e.type"),
            [("order_lines_price", "order_lines", False, "INSERT"), ("order_lines_price", "order_lines", False, "UPDATE")])
        trigger = self.query("SELECT definition FROM sys.sql_modules WHERE object_id = OBJECT_ID('order_lines_price')")
        self.assertTrue(trigger[0][0].startswith("CREATE TRIGGER order_lines_price\nON order_lines\nFOR insert, UPDATE"))
        self.assertTrue(trigger[0][0].endswith("   ROLLBACK TRANSACTION\nend"))
        view = self.query("SELECT VIEW_DEFINITION FROM INFORMATION_SCHEMA.VIEWS WHERE TABLE_NAME = 'plant_list'")
        self.assertIn("from plants p left join suppliers s", view[0][0])

    def test_alias_types_resolve_to_their_base_types(self):
        self.assertEqual(self.query(
            "SELECT name, TYPE_NAME(system_type_id), max_length, precision, scale, is_nullable FROM sys.types "
            "WHERE is_user_defined = 1 ORDER BY name"), [
            ("money_amt", "decimal", 9, 10, 2, True), ("phone_no", "char", 12, 0, 0, True),
            ("region", "char", 2, 0, 0, True), ("sku", "varchar", 9, 0, 0, False)])
        self.assertEqual(self.query(
            "SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE, "
            "IS_NULLABLE, DOMAIN_CATALOG, DOMAIN_SCHEMA, DOMAIN_NAME FROM INFORMATION_SCHEMA.COLUMNS "
            "WHERE DOMAIN_NAME IS NOT NULL ORDER BY TABLE_NAME, COLUMN_NAME"), [
            ("customers", "phone", "char", 12, None, None, "NO", "larkspur", "dbo", "phone_no"),
            ("order_lines", "sku", "varchar", 9, None, None, "NO", "larkspur", "dbo", "sku"),
            ("order_lines", "unit_price", "decimal", None, 10, 2, "NO", "larkspur", "dbo", "money_amt"),
            ("plant_sheets", "sku", "varchar", 9, None, None, "NO", "larkspur", "dbo", "sku"),
            ("plants", "sku", "varchar", 9, None, None, "NO", "larkspur", "dbo", "sku"),
            ("suppliers", "phone", "char", 12, None, None, "YES", "larkspur", "dbo", "phone_no"),
            ("suppliers", "state", "char", 2, None, None, "YES", "larkspur", "dbo", "region")])
        self.assertEqual(self.query(
            "SELECT t.name, c.system_type_id FROM sys.columns c JOIN sys.types t ON t.user_type_id = c.user_type_id "
            "WHERE c.object_id = OBJECT_ID('plants') AND c.name = 'sku'"), [("sku", 167)])
        # An alias type other columns use stays.
        with self.assertRaises(pytds.Error) as caught:
            self.query("EXEC sp_droptype sku")
        self.assertEqual(caught.exception.msg_no, 3732)

    def test_check_constraints_are_listed_as_sql_server_stores_them(self):
        rows = self.query(
            "SELECT OBJECT_NAME(parent_object_id), CASE WHEN is_system_named = 1 THEN NULL ELSE name END, "
            "COL_NAME(parent_object_id, parent_column_id), definition, is_disabled, is_not_trusted "
            "FROM sys.check_constraints ORDER BY 1, 4")
        self.assertEqual(rows, [
            ("customers", "CK_cust_email", None, "([email] IS NULL OR [email] like '%_@_%._%')", False, False),
            ("order_lines", "CK_order_lines_discount", None, "([discount]>=(0) AND [discount]<(1))", False, False),
            ("order_lines", "CK_order_lines_qty", None, "([qty]>(0))", False, False),
            ("orders", "CK_orders_shipped", None, "([ship_date] IS NULL OR [ship_date]>=[ord_date])", False, False),
            ("orders", "CK_orders_status", None, "([status]='C' OR [status]='S' OR [status]='N')", False, False),
            ("plants", None, "hardiness_zone", "([hardiness_zone]>=(1) AND [hardiness_zone]<=(13))", False, False),
            ("plants", None, "sku", "([sku] like '[A-Z][A-Z]-[0-9][0-9][0-9][0-9]')", False, False),
            ("suppliers", None, "supplier_id",
             "([supplier_id]='1040' OR [supplier_id]='1030' OR [supplier_id]='1020' OR [supplier_id]='1010' "
             "OR [supplier_id] like '99[0-9][0-9]')", False, False)])
        self.assertEqual(self.query("SELECT CONSTRAINT_NAME, CHECK_CLAUSE FROM INFORMATION_SCHEMA.CHECK_CONSTRAINTS "
                                    "WHERE CONSTRAINT_NAME = 'CK_order_lines_qty'"),
                         [("CK_order_lines_qty", "([qty]>(0))")])
        self.assertEqual(self.query("SELECT count(*) FROM INFORMATION_SCHEMA.TABLE_CONSTRAINTS "
                                    "WHERE CONSTRAINT_TYPE = 'CHECK'"), [(8,)])

    def test_check_constraints_are_enforced(self):
        cases = [
            ("INSERT suppliers (supplier_id, name) VALUES ('1050', 'x')", "CK__suppliers__"),
            ("INSERT suppliers (supplier_id, name) VALUES ('99A1', 'x')", "CK__suppliers__"),
            ("INSERT suppliers (supplier_id, name) VALUES ('9977', 'x')", None),
            ("INSERT suppliers (supplier_id, name) VALUES ('1040', 'x')", None),
            ("INSERT plants (sku, common_name) VALUES ('P-0001', N'x')", "CK__plants__sku"),
            ("INSERT plants (sku, common_name) VALUES ('AB-12345', N'x')", "CK__plants__sku"),
            ("INSERT plants (sku, common_name) VALUES ('ab-1234', N'x')", None),
            ("INSERT plants (sku, common_name, hardiness_zone) VALUES ('AB-1235', N'x', 14)", "CK__plants__hardi"),
            ("UPDATE plants SET hardiness_zone = 0 WHERE sku = 'LA-0310'", "CK__plants__hardi"),
            ("UPDATE plants SET hardiness_zone = NULL WHERE sku = 'LA-0310'", None),
            ("INSERT customers (fname, lname, email) VALUES ('x', 'y', 'no-at-sign')", "CK_cust_email"),
            ("INSERT customers (fname, lname, email) VALUES ('x', 'y', NULL)", None),
            ("UPDATE orders SET status = 'X' WHERE order_no = 1", "CK_orders_status"),
            ("UPDATE orders SET status = 'c' WHERE order_no = 1", None),
            ("UPDATE orders SET ship_date = '01/01/2003' WHERE order_no = 1", "CK_orders_shipped"),
            ("UPDATE order_lines SET qty = 0 WHERE order_no = 1", "CK_order_lines_qty"),
            ("INSERT order_lines (order_no, sku, qty, unit_price, discount) VALUES (2, 'LA-0310', 1, 8.75, 1)",
             "CK_order_lines_discount"),
        ]
        for sql, constraint in cases:
            with self.subTest(sql=sql):
                if constraint is None:
                    self.assertEqual(self.in_rolled_back_transaction(sql), 1)
                    continue
                with self.assertRaises(pytds.Error) as caught:
                    self.in_rolled_back_transaction(sql)
                self.assertEqual(caught.exception.msg_no, 547)
                self.assertIn('conflicted with the CHECK constraint "' + constraint, str(caught.exception))

    def test_long_image_and_text_literals_arrive_whole(self):
        rows = self.query("SELECT sku, photo, care_text FROM plant_sheets ORDER BY sku")
        care = ("Cut back by a third after flowering and keep the crown out of wet soil in winter. " * 120).strip()
        self.assertEqual(rows, [
            ("LA-0310", photo(9000, 7), care),
            ("PE-0101", photo(1200, 5),
             "Plant the eyes no deeper than 5 cm; peonies sulk when buried. Don't move them once settled."),
            ("SA-0630", None, None)])
        self.assertEqual(self.query("SELECT notes FROM plants WHERE sku = 'BE-0522'"), [("Skyggetålende; 耐陰性.",)])

    def test_identities_row_versions_and_mdy_dates(self):
        self.assertEqual(self.query("SELECT cust_id, since FROM customers ORDER BY cust_id"), [
            (1000, datetime.datetime(1998, 12, 10)), (1001, datetime.datetime(2001, 3, 4)),
            (1002, datetime.datetime(2003, 7, 8, 14, 30))])
        self.assertEqual(self.query("SELECT IDENT_SEED('customers'), IDENT_INCR('orders'), IDENT_CURRENT('orders')"),
                         [(1000, 1, 4)])
        # Inserts rolled back by other tests spend identity values, as in SQL Server: at least 1002.
        current = self.query("SELECT IDENT_CURRENT('customers'), last_value FROM sys.identity_columns "
                             "WHERE object_id = OBJECT_ID('customers')")
        self.assertEqual(current[0][0], current[0][1])
        self.assertGreaterEqual(current[0][0], 1002)
        orders = self.query("SELECT order_no, ord_date, row_ver FROM orders ORDER BY order_no")
        self.assertEqual([(o, d) for o, d, _ in orders], [
            (1, datetime.datetime(2003, 6, 15)), (2, datetime.datetime(2003, 11, 2, 9, 15)),
            (3, datetime.datetime(2004, 1, 5)), (4, datetime.datetime(2004, 2, 29))])
        versions = [v for _, _, v in orders]
        self.assertTrue(all(isinstance(v, bytes) and len(v) == 8 for v in versions), versions)
        self.assertEqual(versions, sorted(set(versions)))
        changed = self.in_rolled_back_transaction("UPDATE orders SET status = 'C' WHERE order_no = 2",
                                                  "SELECT row_ver FROM orders WHERE order_no = 2")
        self.assertGreater(changed[0][0], versions[1])

    def test_keys_and_their_actions(self):
        self.assertEqual(self.query(
            "SELECT OBJECT_NAME(parent_object_id), OBJECT_NAME(referenced_object_id), delete_referential_action_desc, "
            "update_referential_action_desc FROM sys.foreign_keys ORDER BY 1, 2"), [
            ("order_lines", "orders", "CASCADE", "NO_ACTION"), ("order_lines", "plants", "NO_ACTION", "CASCADE"),
            ("orders", "customers", "CASCADE", "NO_ACTION"), ("plant_sheets", "plants", "NO_ACTION", "NO_ACTION"),
            ("plants", "suppliers", "NO_ACTION", "NO_ACTION")])
        # Deleting a customer takes its orders and their lines with it.
        counts = self.in_rolled_back_transaction(
            "DELETE FROM customers WHERE cust_id = 1001",
            "SELECT (SELECT count(*) FROM orders), (SELECT count(*) FROM order_lines)")
        self.assertEqual(counts, [(3, 4)])
        # A new sku travels to the order lines; a plant with lines cannot go.
        moved = self.in_rolled_back_transaction("UPDATE plants SET sku = 'RU-0416' WHERE sku = 'RU-0415'",
                                                "SELECT sku FROM order_lines WHERE order_no = 3")
        self.assertEqual(moved, [("RU-0416",)])
        with self.assertRaises(pytds.Error) as caught:
            self.in_rolled_back_transaction("DELETE FROM plants WHERE sku = 'RU-0415'")
        self.assertEqual(caught.exception.msg_no, 547)

    def test_views_answer_and_routines_refuse_to_run_by_name(self):
        self.assertEqual(self.query("SELECT count(*) FROM plant_list WHERE supplier IS NOT NULL"), [(6,)])
        self.assertEqual(self.query("SELECT order_no, lname, lines FROM open_orders ORDER BY order_no"),
                         [(1, "Quist", 2), (2, "Quist", 1), (4, "Okafor", 1)])
        for sql, named in [("EXEC reprice 10", "stored procedures (dbo.reprice)"),
                           ("SELECT dbo.line_total(1, 2, 0)", "user-defined functions (dbo.line_total)")]:
            with self.subTest(sql=sql):
                with self.assertRaises(pytds.Error) as caught:
                    self.query(sql)
                self.assertIn("The TDS test server does not support running " + named, str(caught.exception))


if __name__ == "__main__":
    unittest.main()
