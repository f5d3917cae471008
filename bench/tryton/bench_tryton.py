#!/usr/bin/python3
"""Posting a sale in Tryton 6.0, the comparison for Quelt's `bench_documents`.

Runs under Debian's `/usr/bin/python3` with `tryton-server` and the modules
sale, purchase and account_invoice_stock installed. Not part of the build or
the tests.

  bench_tryton.py base --engine sqlite|postgresql --dir D/<engine> [--pg URI]
      a database "base" with the modules, a company, a fiscal year, the
      minimal chart of accounts, a warehouse, a customer, 1,000 products
      with stock, and 200 sales of 5 lines posted through the API;
  bench_tryton.py seed ... --history N [N ...]
      for each N a copy "hN" of the base whose sales, sale lines, shipments,
      stock moves, invoices and account moves are multiplied in SQL to N
      sale lines, dated from 1 January to the base's day;
  bench_tryton.py post ... --history N [N ...] --rounds R
      times R postings of a 5-line sale on each "hN" (after 1 untimed) and
      prints a JSON line each (median, every round and the median of each
      step, milliseconds);
  bench_tryton.py compare --dir D --pg URI --quelt BENCH_DOCUMENTS
      --server QUELT_BENCH_PG --keep QUELT_BENCH_KEEP [--sets S]
      S sets, each under one hold of /work/bench.lock and on cores 0-1:
      `post` of every size on SQLite, Quelt's `Post/<engine>/Sale/5/...`
      on both engines, `post` on PostgreSQL; prints the table of medians
      (Markdown). Seed
      both sides first (`seed` here; `bench_documents` once with
      QUELT_BENCH_KEEP set, which the comparison then reuses).

A posting covers what a Quelt save of a sale does (the document and its
lines, the stock moves and what is on hand) and the invoice's account move,
which Quelt writes later by its transfer into vouchers; one transaction and
one commit: the sale created, quoted, confirmed and processed (its shipment
and invoice made), the shipment assigned from stock, picked, packed and
done, the invoice posted. Each step's time is reported apart.
"""

import argparse
import datetime
import json
import os
import shlex
import shutil
import statistics
import subprocess
import sys
import time
from decimal import Decimal

LINES = 5
PRODUCTS = 1000
BASE_SALES = int(os.environ.get("BENCH_BASE_SALES", 200))


def configure(args):
    """Writes the trytond configuration file for the engine and loads it."""
    os.makedirs(args.dir, exist_ok=True)
    path = os.path.join(args.dir, 'trytond-%s.conf' % args.engine)
    with open(path, 'w') as conf:
        if args.engine == 'sqlite':
            conf.write('[database]\nuri = sqlite://\npath = %s\n' % args.dir)
        else:
            conf.write('[database]\nuri = %s\n' % args.pg)
    from trytond.config import config
    config.update_etc(path)
    return path


def raw_connection(args, name):
    if args.engine == 'sqlite':
        import sqlite3
        return sqlite3.connect(os.path.join(args.dir, name + '.sqlite'))
    import psycopg2
    conn = psycopg2.connect(args.pg.rstrip('/') + '/' + name)
    return conn


def drop_database(args, name):
    if args.engine == 'sqlite':
        path = os.path.join(args.dir, name + '.sqlite')
        if os.path.exists(path):
            os.remove(path)
        return
    import psycopg2
    conn = psycopg2.connect(args.pg.rstrip('/') + '/postgres')
    conn.autocommit = True
    conn.cursor().execute('drop database if exists "%s"' % name)
    conn.close()


def copy_database(args, source, target):
    drop_database(args, target)
    if args.engine == 'sqlite':
        shutil.copyfile(os.path.join(args.dir, source + '.sqlite'),
            os.path.join(args.dir, target + '.sqlite'))
        return
    import psycopg2
    conn = psycopg2.connect(args.pg.rstrip('/') + '/postgres')
    conn.autocommit = True
    conn.cursor().execute(
        'create database "%s" template "%s"' % (target, source))
    conn.close()


# ------------------------------------------------------------------ base

def create_base(args, conf):
    drop_database(args, 'base')
    if args.engine == 'sqlite':
        open(os.path.join(args.dir, 'base.sqlite'), 'w').close()
    else:
        import psycopg2
        conn = psycopg2.connect(args.pg.rstrip('/') + '/postgres')
        conn.autocommit = True
        conn.cursor().execute('create database base')
        conn.close()
    passfile = os.path.join(args.dir, 'admin-password')
    with open(passfile, 'w') as f:
        f.write('admin\n')
    subprocess.run(['/usr/bin/trytond-admin', '-c', conf, '-d', 'base',
            '--email', 'admin@example.com', '--all', '-u', 'sale',
            'purchase', 'account_invoice_stock', '--activate-dependencies'],
        check=True, env=dict(os.environ, TRYTONPASSFILE=passfile))

    from trytond.pool import Pool
    from trytond.transaction import Transaction
    Pool.start()
    pool = Pool('base')
    pool.init()
    with Transaction().start('base', 0) as transaction:
        company = create_company(pool)
        transaction.commit()
    context = company_context(pool)
    with Transaction().start('base', 0, context=context) as tr:
        company = pool.get('company.company')(company.id)
        create_chart(pool, company)
        create_fiscalyear(pool, company)
        create_masters(pool, company)
        tr.commit()
    with Transaction().start('base', 0, context=context) as tr:
        customer, products = masters(pool)
        started = time.time()
        for i in range(BASE_SALES):
            post_sale(pool, customer,
                [products[(i * LINES + j) * 7 % len(products)]
                    for j in range(LINES)])
        tr.commit()
        print('base: %d sales posted in %.1f s'
            % (BASE_SALES, time.time() - started), file=sys.stderr)


def company_context(pool):
    from trytond.transaction import Transaction
    with Transaction().start(pool.database_name, 0):
        User = pool.get('res.user')
        return User.get_preferences(context_only=True)


def create_company(pool):
    Currency = pool.get('currency.currency')
    Rate = pool.get('currency.currency.rate')
    Party = pool.get('party.party')
    Company = pool.get('company.company')
    User = pool.get('res.user')
    currency, = Currency.create([{'name': 'Dollar', 'symbol': '$',
                'code': 'USD'}])
    Rate.create([{'rate': Decimal(1), 'currency': currency.id}])
    party, = Party.create([{'name': 'Company', 'addresses': [('create', [{}])]}])
    company = Company(party=party, currency=currency)
    company.save()
    admin, = User.search([('login', '=', 'admin')])
    for user in (User(0), admin):
        User.write([user], {'companies': [('add', [company.id])],
                'company': company.id})
    return company


def create_chart(pool, company):
    """The minimal chart and its default receivable and payable."""
    AccountTemplate = pool.get('account.account.template')
    ModelData = pool.get('ir.model.data')
    CreateChart = pool.get('account.create_chart', type='wizard')
    Account = pool.get('account.account')
    template = AccountTemplate(ModelData.get_id(
            'account', 'account_template_root_en'))
    session_id, _, _ = CreateChart.create()
    wizard = CreateChart(session_id)
    wizard.account.account_template = template
    wizard.account.company = company
    wizard.transition_create_account()
    receivable, = Account.search([('type.receivable', '=', True),
            ('party_required', '=', True)], limit=1)
    payable, = Account.search([('type.payable', '=', True),
            ('party_required', '=', True)], limit=1)
    wizard.properties.company = company
    wizard.properties.account_receivable = receivable
    wizard.properties.account_payable = payable
    wizard.transition_create_properties()


def create_fiscalyear(pool, company):
    """This year with its monthly periods and invoice sequences."""
    Sequence = pool.get('ir.sequence')
    StrictSequence = pool.get('ir.sequence.strict')
    SequenceType = pool.get('ir.sequence.type')
    FiscalYear = pool.get('account.fiscalyear')
    InvoiceSequence = pool.get('account.fiscalyear.invoice_sequence')
    today = datetime.date.today()
    move_type, = SequenceType.search([('name', '=', 'Account Move')])
    invoice_type, = SequenceType.search([('name', '=', 'Invoice')])
    post_sequence, = Sequence.create([{'name': str(today.year),
                'sequence_type': move_type.id, 'company': company.id}])
    invoice_sequence, = StrictSequence.create([{'name': str(today.year),
                'sequence_type': invoice_type.id, 'company': company.id}])
    fiscalyear = FiscalYear(name=str(today.year), company=company,
        start_date=today.replace(month=1, day=1),
        end_date=today.replace(month=12, day=31),
        post_move_sequence=post_sequence)
    fiscalyear.save()
    InvoiceSequence.create([{'fiscalyear': fiscalyear.id,
                'in_invoice_sequence': invoice_sequence.id,
                'in_credit_note_sequence': invoice_sequence.id,
                'out_invoice_sequence': invoice_sequence.id,
                'out_credit_note_sequence': invoice_sequence.id}])
    FiscalYear.create_period([fiscalyear])


def create_masters(pool, company):
    """A customer, 1,000 goods of one accounting category, and stock."""
    Party = pool.get('party.party')
    Account = pool.get('account.account')
    Category = pool.get('product.category')
    Template = pool.get('product.template')
    Product = pool.get('product.product')
    Location = pool.get('stock.location')
    Move = pool.get('stock.move')
    ModelData = pool.get('ir.model.data')
    Party.create([{'name': 'Customer', 'addresses': [('create', [{}])]}])
    revenue, = Account.search([('type.revenue', '=', True)], limit=1)
    expense, = Account.search([('type.expense', '=', True)], limit=1)
    category, = Category.create([{'name': 'Goods', 'accounting': True,
                'account_revenue': revenue.id,
                'account_expense': expense.id}])
    unit = ModelData.get_id('product', 'uom_unit')
    Template.create([{'name': 'P%05d' % i, 'type': 'goods',
                'list_price': Decimal(100), 'default_uom': unit,
                'salable': True, 'sale_uom': unit,
                'account_category': category.id,
                'products': [('create', [{'code': 'P%05d' % i}])]}
            for i in range(PRODUCTS)])
    products = Product.search([], order=[('code', 'ASC')])
    Product.write(products, {'cost_price': Decimal(10)})
    supplier, = Location.search([('code', '=', 'SUP')])
    warehouse, = Location.search([('type', '=', 'warehouse')])
    moves = Move.create([{'product': p.id, 'uom': unit,
                'quantity': 10 ** 7, 'from_location': supplier.id,
                'to_location': warehouse.storage_location.id,
                'unit_price': Decimal(10),
                'currency': company.currency.id,
                'effective_date': datetime.date.today().replace(
                    month=1, day=1),
                'company': company.id} for p in products])
    Move.do(moves)


def masters(pool):
    Party = pool.get('party.party')
    Product = pool.get('product.product')
    customer, = Party.search([('name', '=', 'Customer')])
    return customer, Product.search([], order=[('code', 'ASC')])


def post_sale(pool, customer, products, marks=None):
    """One sale of the products, 3 of each at 12, through to its posted
    invoice and done shipment; returns the sale. `marks`, when given, gets
    the clock after the sale, the shipment and the invoice."""
    mark = marks.append if marks is not None else (lambda _: None)
    from trytond.transaction import Transaction
    Sale = pool.get('sale.sale')
    Line = pool.get('sale.line')
    Shipment = pool.get('stock.shipment.out')
    Invoice = pool.get('account.invoice')
    sale = Sale(party=customer)
    sale.on_change_party()
    sale.lines = [Line(product=p, quantity=3, unit_price=Decimal(12),
            unit=p.default_uom, type='line') for p in products]
    sale.save()
    Sale.quote([sale])
    Sale.confirm([sale])
    # Without a queue worker Tryton runs the queued process after the
    # commit; it is part of the posting, so it runs here.
    Transaction().tasks.clear()
    Sale.process([sale])
    sale = Sale(sale.id)
    mark(time.perf_counter())
    shipments = list(sale.shipments)
    Shipment.assign_try(shipments)
    Shipment.pick(shipments)
    Shipment.pack(shipments)
    Shipment.done(shipments)
    mark(time.perf_counter())
    Invoice.post(list(sale.invoices))
    mark(time.perf_counter())
    return sale


# ------------------------------------------------------------------ seed

# The tables a posted sale writes, in the order they are copied: per table
# the columns that point at a copied row (shifted by that table's offset),
# the text references 'model,id' to copied rows, the dates of the copy and
# the numbers kept apart by the copy's suffix.
COPIED = [
    ('sale_sale', {}, [], ['sale_date'], ['number']),
    ('sale_line', {'sale': 'sale_sale'}, [], [], []),
    ('stock_shipment_out', {}, [], ['effective_date', 'planned_date'],
        ['number']),
    ('stock_move', {}, ['origin', 'shipment'],
        ['effective_date', 'planned_date'], []),
    ('account_move', {}, ['origin'], ['date', 'post_date'],
        ['number', 'post_number']),
    ('account_invoice', {'move': 'account_move'}, [],
        ['invoice_date', 'accounting_date', 'payment_term_date'],
        ['number']),
    ('account_invoice_line', {'invoice': 'account_invoice'}, ['origin'], [],
        []),
    ('account_invoice_line-stock_move', {
            'invoice_line': 'account_invoice_line',
            'stock_move': 'stock_move'}, [], [], []),
    ('account_move_line', {'move': 'account_move'}, ['origin'],
        ['maturity_date'], []),
    ]
REFERENCED = {'sale.sale': 'sale_sale', 'sale.line': 'sale_line',
    'stock.shipment.out': 'stock_shipment_out', 'stock.move': 'stock_move',
    'account.invoice': 'account_invoice',
    'account.invoice.line': 'account_invoice_line',
    'account.move': 'account_move'}


def multiply(args, name, history):
    """Copies the base's posted sales until `history` sale lines: each
    copy a block of new ids, dated a day between 1 January and the base's
    sales (today), in date order, numbers suffixed."""
    conn = raw_connection(args, name)
    cursor = conn.cursor()

    def scalar(sql):
        cursor.execute(sql)
        return cursor.fetchone()[0]

    def quoted(table):
        return '"%s"' % table

    base_lines = scalar('select count(*) from sale_line')
    copies = -(-history // base_lines)
    span = {t[0]: scalar('select max(id) from %s' % quoted(t[0]))
        for t in COPIED}
    # Only the moves of the sales are copied, not the opening stock.
    first_move = scalar("select min(id) from stock_move "
        "where shipment is not null")
    cursor.execute('select id, start_date, end_date from account_period '
        "where type = 'standard'")
    periods = [(pid, str(start), str(end))
        for pid, start, end in cursor.fetchall()]
    today = datetime.date.today()
    first_day = today.replace(month=1, day=1)
    days = (today - first_day).days
    columns = {}
    for table, *_ in COPIED:
        cursor.execute('select * from %s where 1 = 0' % quoted(table))
        columns[table] = [d[0] for d in cursor.description]

    def date_literal(day):
        return ("'%s'" if args.engine == 'sqlite' else "date '%s'") % day

    def reference(column, k):
        cases = ' '.join(
            "when %s like '%s,%%' then '%s,' || cast(cast(substr(%s, %d) "
            "as integer) + %d as varchar)" % (column, model, model, column,
                len(model) + 2, k * span[target])
            for model, target in REFERENCED.items())
        return 'case %s else %s end' % (cases, column)

    started = time.time()
    for k in range(1, copies):
        day = first_day + datetime.timedelta(days=(k - 1) * days // copies)
        period = next(pid for pid, start, end in periods
            if start <= str(day) <= end)
        for table, pointers, references, dates, numbers in COPIED:
            exprs = []
            for column in columns[table]:
                if column == 'id':
                    expr = 'id + %d' % (k * span[table])
                elif column in pointers:
                    expr = '%s + %d' % (column, k * span[pointers[column]])
                elif column in references:
                    expr = reference(column, k)
                elif column in dates:
                    expr = 'case when %s is null then null else %s end' % (
                        column, date_literal(day))
                elif column in numbers:
                    expr = "%s || '-%d'" % (column, k)
                elif table == 'account_move' and column == 'period':
                    expr = str(period)
                else:
                    expr = column
                exprs.append(expr)
            where = ' where id >= %d' % first_move \
                if table == 'stock_move' else ''
            cursor.execute('insert into %s (%s) select %s from %s%s' % (
                    quoted(table), ', '.join(columns[table]),
                    ', '.join(exprs), quoted(table), where)
                # only the base's rows, not earlier copies
                + (' and' if where else ' where')
                + ' id <= %d' % span[table])
        if k % 50 == 0:
            conn.commit()
            print('seed: %d of %d copies, %.0f s'
                % (k, copies, time.time() - started), file=sys.stderr)
    conn.commit()
    if args.engine == 'postgresql':
        for table, *_ in COPIED:
            cursor.execute("select setval('%s', (select max(id) from %s))"
                % ('"%s_id_seq"' % table, quoted(table)))
        conn.commit()
        conn.autocommit = True
        cursor.execute('vacuum analyze')
    else:
        cursor.execute('analyze')
        conn.commit()
    print('seed: %d sale lines in %.0f s'
        % (scalar('select count(*) from sale_line'), time.time() - started),
        file=sys.stderr)
    conn.close()


# ------------------------------------------------------------------ post

def time_posting(args, history):
    """Median milliseconds of `args.rounds` postings of a 5-line sale on
    the database of `history` lines, after `args.warmup` untimed ones."""
    from trytond.pool import Pool
    from trytond.transaction import Transaction
    name = 'h%d' % history
    pool = Pool(name)
    pool.init()
    context = company_context(pool)
    with Transaction().start(name, 0, context=context):
        customer, products = masters(pool)
        customer_id = customer.id
        product_ids = [p.id for p in products]
    rounds = []
    phases = []
    for i in range(args.warmup + args.rounds):
        chosen = [product_ids[(i * LINES + j) * 7 % len(product_ids)]
            for j in range(LINES)]
        marks = [time.perf_counter()]
        with Transaction().start(name, 0, context=context) as transaction:
            Party = pool.get('party.party')
            Product = pool.get('product.product')
            post_sale(pool, Party(customer_id), Product.browse(chosen),
                marks)
            transaction.commit()
        marks.append(time.perf_counter())
        if i >= args.warmup:
            rounds.append((marks[-1] - marks[0]) * 1000)
            phases.append([(b - a) * 1000 for a, b in zip(marks, marks[1:])])
    median = statistics.median(rounds)
    return {'engine': args.engine, 'history': history,
        'median_ms': round(median, 1),
        'median_ms_per_line': round(median / LINES, 2),
        # sale made and processed, shipment done, invoice posted, commit
        'phase_medians_ms': [round(statistics.median(p), 1)
            for p in zip(*phases)],
        'rounds_ms': [round(r, 1) for r in rounds]}


# ------------------------------------------------------------------ compare

HISTORIES = [10000, 100000, 1000000]
ENGINES = [('sqlite', 'SQLite'), ('postgresql', 'PostgreSQL')]
LOCK = '/work/bench.lock'
TIMED = ['taskset', '-c', '0,1']


def run_set(args, folder):
    """One set under one hold of the lock: Tryton on SQLite, Quelt on both
    engines, Tryton on PostgreSQL; the outputs in `folder`."""
    os.makedirs(folder, exist_ok=True)
    commands = []
    for engine in ('sqlite', 'postgresql'):
        command = [*TIMED, sys.executable, os.path.abspath(__file__),
            'post', '--engine', engine,
            '--dir', os.path.join(args.dir, engine),
            '--history', *map(str, HISTORIES), '--rounds', str(args.rounds),
            '--warmup', str(args.warmup)]
        if engine == 'postgresql':
            command += ['--pg', args.pg]
        commands.append((command, 'tryton-%s.jsonl' % engine))
    commands.insert(1, ([*TIMED, args.quelt,
                '--benchmark_filter=^Post/.*/Sale/5/',
                '--benchmark_format=json'], 'quelt.json'))
    script = ' && '.join('%s > %s 2>> %s' % (
            ' '.join(shlex.quote(c) for c in command),
            shlex.quote(os.path.join(folder, out)),
            shlex.quote(os.path.join(folder, 'stderr.log')))
        for command, out in commands)
    subprocess.run(['flock', LOCK, 'sh', '-c', script], check=True,
        env=dict(os.environ, QUELT_BENCH_KEEP=args.keep,
            QUELT_BENCH_PG=args.server, QT_QPA_PLATFORM='offscreen'))
    tryton = []
    for engine in ('sqlite', 'postgresql'):
        with open(os.path.join(folder, 'tryton-%s.jsonl' % engine)) as f:
            tryton += [json.loads(line) for line in f if line.strip()]
    quelt = {}
    with open(os.path.join(folder, 'quelt.json')) as f:
        for bench in json.load(f)['benchmarks']:
            _, engine, _, _, history = bench['name'].split('/')[:5]
            quelt[(engine, int(history))] = bench['save_ms_per_line']
    return tryton, quelt


def compare(args):
    tryton = {}
    quelt = {}
    loads = []
    labels = dict(ENGINES)
    for s in range(args.sets):
        loads.append(os.getloadavg()[0])
        results, measured = run_set(args, os.path.join(args.dir, 'set%d' % (s + 1)))
        for result in results:
            key = (labels[result['engine']], result['history'])
            tryton.setdefault(key, []).extend(
                r / LINES for r in result['rounds_ms'])
            print('set %d tryton %s %d: %s' % (s + 1, *key,
                json.dumps(result)), file=sys.stderr)
        for key, per_line in measured.items():
            quelt.setdefault(key, []).append(per_line)
            print('set %d quelt %s %d: %.3f ms a line' % (s + 1, *key,
                per_line), file=sys.stderr)
    print('| work | engine | history lines | Tryton ms a line '
        '| Quelt ms a line | ratio |')
    print('|---|---|---|---|---|---|')
    for engine, label in ENGINES:
        for history in HISTORIES:
            t = statistics.median(tryton[(label, history)])
            q = statistics.median(quelt[(label, history)])
            print('| 5-line sale posted | %s | %s | %.1f | %.2f | %.0f× |'
                % (label, '{:,}'.format(history), t, q, t / q))
    print('\nload average (1 min) at the start of each set: %s'
        % ', '.join('%.1f' % l for l in loads))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('step', choices=['base', 'seed', 'post', 'compare'])
    parser.add_argument('--engine', choices=['sqlite', 'postgresql'],
        default='sqlite')
    parser.add_argument('--dir', required=True,
        help='folder of the configuration and the SQLite files')
    parser.add_argument('--pg', default='',
        help='server URI for PostgreSQL, postgresql://user:pw@host:port/')
    parser.add_argument('--history', type=int, nargs='+', default=[10000])
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--warmup', type=int, default=1)
    parser.add_argument('--quelt', help='the bench_documents program')
    parser.add_argument('--server', default='',
        help="Quelt's QUELT_BENCH_PG connection string")
    parser.add_argument('--keep', default='',
        help="Quelt's QUELT_BENCH_KEEP folder of seeded histories")
    parser.add_argument('--sets', type=int, default=3)
    args = parser.parse_args()
    if args.step == 'compare':
        compare(args)
        return
    if args.engine == 'postgresql' and not args.pg:
        parser.error('--pg is needed for postgresql')
    conf = configure(args)
    if args.step == 'base':
        create_base(args, conf)
        return
    if args.step == 'post':
        from trytond.pool import Pool
        Pool.start()
    for history in args.history:
        if args.step == 'seed':
            copy_database(args, 'base', 'h%d' % history)
            multiply(args, 'h%d' % history, history)
        else:
            print(json.dumps(time_posting(args, history)), flush=True)


if __name__ == '__main__':
    main()
