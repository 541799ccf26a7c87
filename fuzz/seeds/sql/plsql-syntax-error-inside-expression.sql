begin
for r in (seleend in (seleend loop;
insert into t (a) values (1) retur (seleend loop;
insert into t (a) values (1) returning a i loop;
insert into t (a) values (1) retur (seleend loop;
insert into t (a) values (1) returning a intnning a intn v;
end;